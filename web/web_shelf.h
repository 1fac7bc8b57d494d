#pragma once
// The shelf of the web page: the journal, the previous sessions and the
// journals put aside, kept in the browser's IndexedDB.
//
// IndexedDB answers later, while the table asks now: the page reads every
// store before the table starts and hands it over (restore...), and the
// shelf then keeps the stores' content in memory and answers from it. Every
// change is queued as a storage operation; the page takes the queue after
// each action (takeOperations) and writes it in one transaction before it
// draws what the action did. The player's files go the same way: the page
// saves or downloads them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shelf.h"

namespace web {

// One change of the browser's storage or one file for the player, in order.
struct StorageOp {
  enum class Kind : uint8_t {
    kRewrite,  // the journal becomes `text`
    kAppend,   // `text` is added to the journal
    kKeep,     // the journal's session is kept as previous session `id` (the journal empties)
    kDrop,     // previous session `id` goes
    kAside,    // the journal is put aside under `id` (the journal empties)
    kFile,     // the player's file `id` is saved with `text`
  };
  Kind kind = Kind::kRewrite;
  std::string id;
  int64_t when = 0;
  std::string text;
};

class WebShelf final : public table::Shelf {
 public:
  // ---- what the stores held when the page started
  void restoreJournal(std::string text) { journal_ = std::move(text); }
  void restoreKept(std::string id, int64_t when, std::string text);
  void restoreAside(std::string id) { aside_.push_back(std::move(id)); }
  // The storage cannot be used at all: every write fails with `why`.
  void storageFailed(std::string why) { broken_ = std::move(why); }

  std::vector<StorageOp> takeOperations();

  bool keepsJournal() const override { return true; }
  bool readJournal(std::optional<table::JournalFound>& found, std::string& error) override;
  bool journalOpen() const override { return open_; }
  bool rewriteJournal(std::string_view whole, std::string& error) override;
  bool appendJournal(std::string_view lines, std::string& error) override;
  void finishJournal() override;
  bool keepJournal(std::string& error) override;
  std::string putJournalAside(std::string& error) override;
  std::string journalName() const override { return "the browser's journal"; }
  std::vector<table::Kept> previous() override { return kept_; }
  void dropPrevious(const std::string& id) override;
  bool readFile(const std::string& name, std::string& out, std::string& error,
                const table::Progress& progress) override;
  bool writeFile(const std::string& name, std::string_view content, std::string& error) override;
  // The page writes the player's files (a save picker's file may refuse),
  // and tells the table how it went.
  bool writesLater() const override { return true; }
  std::string displayName(const std::string& name) const override;

 private:
  // A name no other kept session or journal put aside has.
  std::string freshId(const std::string& prefix) const;

  std::optional<std::string> journal_;
  bool open_ = false;
  std::vector<table::Kept> kept_;  // newest first
  std::vector<std::string> aside_;
  std::string broken_;
  std::vector<StorageOp> ops_;
};

}  // namespace web
