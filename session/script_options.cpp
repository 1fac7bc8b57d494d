/*
 * Folds one script action into the settings later spins are played under; the boolean lets a
 * caller such as the session loader try options first and handle numbers and resets itself.
 */
#include "script_options.h"

namespace script {

bool applyOption(const Action& a, std::string_view valueText, pipeline::SPINSETTINGS& s) {
  switch (a.what) {
    case Kind::kProg:
      s.PROGRESSION = a.arg;
      return true;
    case Kind::kNumStep:
      // A spin field set to the value it has does not change, so a text
      // typed into "Value" survives it.
      if (s.NUMSTEP != a.arg) {
        // Stored before the text is rebuilt from both steps; a value: token must therefore come
        // after numstep: and valstep:, or its text is overwritten.
        s.NUMSTEP = a.arg;
        s.VALUETEXT = pipeline::VALUEPRODUCT(s.NUMSTEP, s.VALSTEP);
      }
      return true;
    case Kind::kValStep:
      if (s.VALSTEP != a.arg) {
        s.VALSTEP = a.arg;
        s.VALUETEXT = pipeline::VALUEPRODUCT(s.NUMSTEP, s.VALSTEP);
      }
      return true;
    case Kind::kValue:
      s.VALUETEXT = valueText;
      return true;
    case Kind::kWin:
      s.WINLIMIT = a.arg;
      return true;
    case Kind::kLose:
      s.LOSELIMIT = a.arg;
      return true;
    default:
      return false;
  }
}

bool applyOption(const Action& a, const Script& script, pipeline::SPINSETTINGS& s) {
  // Only for value: is arg an index, which must lie within texts; win:50 carries a plain 50 and
  // must not look one up.
  return applyOption(a, a.what == Kind::kValue ? std::string_view(script.texts[static_cast<size_t>(a.arg)])
                                               : std::string_view(),
                     s);
}

}  // namespace script
