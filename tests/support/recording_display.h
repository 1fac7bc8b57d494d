#pragma once
// A DISPLAY that keeps what the pipeline shows, as the window would show it:
// the number list, the three outcome memos and their labels, the record sheet
// grid, the six stake boxes, the message boxes in order and the end of the
// program. For tests of the pipeline and of anything driving it.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pipeline.h"

namespace testsupport {

class RecordingDisplay : public pipeline::DISPLAY, public pipeline::CONTROLS {
 public:
  struct Box {
    std::string text = "0";
    bool yellow = false;
  };

  std::vector<int32_t> numbers;                     // Memo1
  std::array<std::vector<std::string>, 3> memos;    // Memo3, Memo4, Memo5
  std::array<std::string, 3> labels{"0", "0", "0"}; // Label11, Label12, Label13
  std::map<std::pair<int, int>, std::string> grid;  // (col, row) -> text; empty cells absent
  std::vector<pipeline::SHEETROW> rowsWritten;         // every writeRow, in order
  std::array<Box, 6> boxes;                         // Edit7 .. Edit12
  int stakeBoxWrites = 0;
  std::vector<std::string> messages;                // message boxes, in order
  std::vector<std::string> errors;                  // general error boxes, in order
  int sheetClears = 0;
  bool ended = false;

  const std::vector<std::string>& memo(int m) const { return memos.at(m - 3); }
  const std::string& label(int l) const { return labels.at(l - 11); }
  const Box& box(int b) const { return boxes.at(b - 7); }
  std::string cell(int col, int row) const {
    const auto it = grid.find({col, row});
    return it == grid.end() ? std::string() : it->second;
  }
  // Boxes that are yellow, as box numbers.
  std::vector<int> yellowBoxes() const {
    std::vector<int> v;
    for (int b = 7; b <= 12; ++b)
      if (box(b).yellow) v.push_back(b);
    return v;
  }

  void appendNumber(int32_t num) override { numbers.push_back(num); }
  void appendOutcome(pipeline::PAIR pair, std::string_view line) override {
    memos.at(static_cast<size_t>(pair)).emplace_back(line);
  }
  void setCountLabel(pipeline::PAIR pair, std::string_view text) override {
    labels.at(static_cast<size_t>(pair)) = std::string(text);
  }
  void writeCell(int col, int row, std::string_view text) override { set(col, row, text); }
  void writeRow(int row, const pipeline::SHEETLINE& line) override {
    const pipeline::SHEETROW cells = pipeline::SHEETTEXTS(line);
    rowsWritten.push_back(cells);
    for (int c = 0; c < pipeline::SHEETCOLS; ++c) set(c, row, cells[c]);
  }
  void clearSheet() override {
    ++sheetClears;
    for (auto it = grid.begin(); it != grid.end();)
      it = it->first.second >= 1 ? grid.erase(it) : std::next(it);
  }
  void setStakeBox(pipeline::STAKEBOX b, std::string_view text, bool yellow) override {
    ++stakeBoxWrites;
    boxes.at(static_cast<size_t>(b)) = Box{std::string(text), yellow};
  }
  void showMessage(std::string_view text) override { messages.emplace_back(text); }
  void showError(std::string_view text) override { errors.emplace_back(text); }
  void endProgram() override { ended = true; }

 private:
  void set(int col, int row, std::string_view text) {
    if (text.empty())
      grid.erase({col, row});
    else
      grid[{col, row}] = std::string(text);
  }
};

}  // namespace testsupport
