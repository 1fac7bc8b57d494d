#pragma once
// The record sheet as CSV: the heading and what a session's sheet holds.
#include <string>
#include <string_view>

namespace session {

class Session;

// The CSV heading line, without its line end.
inline constexpr std::string_view kCsvHeader = "r,perm,RN,PM,EO,SNR,SPM,SEO,MP,MT,MS,MG";

// The heading and every record sheet row the session writes, in the order
// written (after "reset Carnet" the rows start again at r = 1): what
// quibelo-replay prints for the session's file. It plays the session on the
// engine from its start-up state: a caller whose engine holds a game puts it
// back afterwards (restoreEngine).
std::string sheetCsv(const Session& s);

}  // namespace session
