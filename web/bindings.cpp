// The module's JavaScript interface (described in module.h), with embind.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include "module.h"

namespace {

using emscripten::val;

int32_t numberCount(const web::App& a) { return static_cast<int32_t>(a.shown().numbers.size()); }
int32_t number(const web::App& a, int32_t i) {
  const auto& n = a.shown().numbers;
  return i >= 0 && static_cast<size_t>(i) < n.size() ? n[static_cast<size_t>(i)] : -1;
}
int32_t outcomeCount(const web::App& a, int32_t m) {
  if (m < 0 || m > 2) return 0;
  return static_cast<int32_t>(a.shown().outcomes[static_cast<size_t>(m)].size());
}
std::string outcome(const web::App& a, int32_t m, int32_t i) {
  if (m < 0 || m > 2 || i < 0) return {};
  const auto& lines = a.shown().outcomes[static_cast<size_t>(m)];
  if (static_cast<size_t>(i) >= lines.size()) return {};
  return a.shown().outcomeTexts[static_cast<size_t>(m)][lines[static_cast<size_t>(i)]];
}
std::string countLabel(const web::App& a, int32_t m) {
  return m >= 0 && m <= 2 ? a.shown().labels[static_cast<size_t>(m)] : std::string();
}
std::string boxText(const web::App& a, int32_t b) {
  return b >= 0 && b <= 5 ? a.shown().boxes[static_cast<size_t>(b)].text : std::string();
}
bool boxYellow(const web::App& a, int32_t b) {
  return b >= 0 && b <= 5 && a.shown().boxes[static_cast<size_t>(b)].yellow;
}
int32_t rowCount(const web::App& a) { return static_cast<int32_t>(a.shown().rows.size()); }
std::string heading(const web::App& a, int32_t c) {
  return c >= 0 && c < pipeline::SHEETCOLS ? a.heading(c) : std::string();
}
// A view of the module's memory: valid until the next call into the module.
val chartData(web::App& a) {
  const std::vector<int32_t>& d = a.chartData();
  return val(emscripten::typed_memory_view(d.size(), d.data()));
}
val options(const web::App& a) {
  const pipeline::SPINSETTINGS& s = a.session().options();
  val out = val::array();
  out.call<void>("push", s.PROGRESSION, s.NUMSTEP, s.VALSTEP, s.VALUETEXT, s.WINLIMIT, s.LOSELIMIT);
  return out;
}
bool canUndo(const web::App& a) { return a.session().canUndo(); }
bool canRedo(const web::App& a) { return a.session().canRedo(); }
val takeMessages(web::App& a) {
  val out = val::array();
  for (const web::App::Message& m : a.takeMessages()) {
    val one = val::array();
    one.call<void>("push", std::string(m.error ? "error" : "message"), m.text);
    out.call<void>("push", one);
  }
  return out;
}
std::string valueProduct(int32_t numStep, int32_t valStep) {
  return pipeline::VALUEPRODUCT(numStep, valStep);
}

}  // namespace

EMSCRIPTEN_BINDINGS(quibelo) {
  emscripten::class_<web::App>("App")
      .constructor<>()
      .function("play", &web::App::play)
      .function("draw", &web::App::draw)
      .function("resetCn", &web::App::resetCn)
      .function("resetCarnet", &web::App::resetCarnet)
      .function("setOptions", &web::App::setOptions)
      .function("undo", &web::App::undo)
      .function("redo", &web::App::redo)
      .function("changeNumber", &web::App::changeNumber)
      .function("deleteNumber", &web::App::deleteNumber)
      .function("insertNumber", &web::App::insertNumber)
      .function("newSession", &web::App::newSession)
      .function("openSession", &web::App::openSession)
      .function("resume", &web::App::resume)
      .function("sessionText", &web::App::sessionText)
      .function("csv", &web::App::csv)
      .function("journalRewrite", &web::App::journalRewrite)
      .function("journalDelta", &web::App::journalDelta)
      .function("row", &web::App::row)
      .function("ended", &web::App::ended)
      .function("numberCount", &numberCount)
      .function("number", &number)
      .function("outcomeCount", &outcomeCount)
      .function("outcome", &outcome)
      .function("countLabel", &countLabel)
      .function("boxText", &boxText)
      .function("boxYellow", &boxYellow)
      .function("rowCount", &rowCount)
      .function("heading", &heading)
      .function("chartData", &chartData)
      .function("options", &options)
      .function("canUndo", &canUndo)
      .function("canRedo", &canRedo)
      .function("takeMessages", &takeMessages);
  emscripten::function("valueProduct", &valueProduct);
}
