/*
 * Replays a session through a pipeline whose display appends each sheet row as CSV text to the
 * string being returned.
 */
#include "sheet_csv.h"

#include "pipeline.h"
#include "session.h"
#include "xmodul.h"

namespace session {

namespace {

// Every row the pipeline writes becomes a CSV line; nothing else shows.
class CsvRows final : public pipeline::DISPLAY {
 public:
  explicit CsvRows(std::string& out) : out_(out) {}
  void writeCell(int, int, std::string_view) override {}
  void writeRow(int, const pipeline::SHEETLINE& line) override {
    char buf[pipeline::SHEETCSVMAX];
    // The length is the returned end pointer minus the buffer's start, so no terminating NUL is
    // relied on.
    out_.append(buf, static_cast<size_t>(pipeline::SHEETCSV(buf, line) - buf));
    out_ += '\n';
  }
  // Does nothing, so rows from before a "reset Carnet" stay in the text.
  void clearSheet() override {}
  void showMessage(std::string_view) override {}
  void showError(std::string_view) override {}
  void endProgram() override {}

 private:
  std::string& out_;
};

}  // namespace

std::string sheetCsv(const Session& s) {
  std::string csv(kCsvHeader);
  csv += '\n';
  // play() expects a cleared engine, so this must come before it.
  xmodul::SETENGINECL();
  CsvRows rows(csv);
  pipeline::SPINPIPE pipe(rows);
  pipe.FORMCREATE();
  s.play(pipe);
  return csv;
}

}  // namespace session
