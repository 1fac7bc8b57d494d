#pragma once
// The shelf of a program on a desktop: the journal and the kept sessions in
// the state folder (see journal.h), the player's files on disk.
#include <memory>
#include <string>

#include "shelf.h"

namespace session {
class Journal;
}

namespace table {

class FileShelf final : public Shelf {
 public:
  // Keeps no journal.
  FileShelf();
  // The journal at `path`, locked for this process; "" keeps none, and so
  // does a journal whose lock cannot be taken (journalTrouble() says why).
  explicit FileShelf(const std::string& journalPath);
  // The journal of a new window in the state folder `dir`: the first one no
  // other window holds (see claimJournal); none when no lock can be made.
  static std::unique_ptr<FileShelf> inFolder(const std::string& dir);
  ~FileShelf() override;

  const std::string& journalPath() const;

  bool keepsJournal() const override { return journal_ != nullptr; }
  std::string journalTrouble() const override { return trouble_; }
  bool readJournal(std::optional<JournalFound>& found, std::string& error) override;
  bool journalOpen() const override;
  bool rewriteJournal(std::string_view whole, std::string& error) override;
  bool appendJournal(std::string_view lines, std::string& error) override;
  void finishJournal() override;
  bool keepJournal(std::string& error) override;
  std::string putJournalAside(std::string& error) override;
  std::string journalName() const override;
  std::vector<Kept> previous() override;
  void dropPrevious(const std::string& id) override;
  bool readFile(const std::string& name, std::string& out, std::string& error,
                const Progress& progress) override;
  bool writeFile(const std::string& name, std::string_view content, std::string& error) override;
  std::string displayName(const std::string& name) const override;

 private:
  std::unique_ptr<session::Journal> journal_;
  std::string trouble_;
};

}  // namespace table
