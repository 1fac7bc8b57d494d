// The program entry: the application, the main window, the event loop. The
// program ends when the main window closes.
#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "script.h"
#include "terminal.h"
#include "unit1.h"

namespace {

constexpr std::string_view kUsage = "usage: quibelo [QT-OPTION...] [FILE]\n";

constexpr std::string_view kHelp = R"(
Opens the QUIBELO window: an assistant for roulette players who bet the even
chances. Enter every number the wheel produces; QUIBELO proposes at most one
bet for the next spin, sizes it with the staking plan chosen, keeps the
record sheet and warns at the stop limits.

Options:
  -h, --help     show this help and exit
  --version      show the version, the copyright and the licence, and exit
  QT-OPTION      an option every Qt program takes, such as -platform NAME
  FILE           a session file (*.quibelo) to open

Errors: "quibelo: MESSAGE"; a bad option is followed by
"Try 'quibelo --help' for more information.".

Exit status: 0 done; 1 an output could not be written; 2 a bad option.

The player's guide opens with F1 in the window; see also man quibelo.
)";

// The options every Qt program takes (QGuiApplication and QApplication,
// X11 included), written with one dash or two.
bool isToolkitOption(std::string_view a) {
  while (a.starts_with('-')) a.remove_prefix(1);
  a = a.substr(0, a.find('='));
  static constexpr std::string_view kNames[] = {
      "platform",   "platformpluginpath", "platformtheme", "plugin",   "qmljsdebugger",
      "qwindowgeometry", "qwindowicon", "qwindowtitle", "reverse", "session", "style",
      "stylesheet", "widgetcount", "display", "geometry", "name",    "title",  "visual",
      "ncols",      "cmap",          "nograb",        "dograb",  "sync",    "fn",     "font",
      "bg",         "background",    "fg",            "foreground", "btn", "button", "im",
      "inputstyle", "qwindowflags"};
  for (std::string_view n : kNames)
    if (a == n) return true;
  return false;
}

constexpr std::string_view kProgram = "quibelo";

int usageError(std::string_view option) {
  const std::string text = terminal::usageError(kProgram, "unknown option " + script::quoted(option));
  std::fwrite(text.data(), 1, text.size(), stderr);
  return terminal::kExitUsage;
}

// Standard output as the last thing before the program ends: a text that
// could not be written whole is said, with the exit status of every program.
int finish(const std::string& text) {
  const bool whole = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  int error = whole ? 0 : errno;
  // A failure within fwrite leaves the stream marked and nothing for
  // fflush to fail on.
  if (std::fflush(stdout) != 0 && error == 0) error = errno;
  if (std::ferror(stdout) && error == 0) error = EIO;
  if (error == 0) return terminal::kExitOk;
  const std::string message =
      terminal::error(kProgram, std::string("cannot write standard output: ") + std::strerror(error));
  std::fwrite(message.data(), 1, message.size(), stderr);
  return terminal::kExitWrite;
}

}  // namespace

int main(int argc, char* argv[]) {
  terminal::holdClosedDescriptors();
  // Answered before any window is made, so that they need no display.
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--") break;
    if (a == "--help" || a == "-h") return finish(std::string(kUsage) + std::string(kHelp));
    if (a == "--version") return finish(terminal::version(kProgram, QUIBELO_VERSION));
    // A mistyped long option is told at once, with no window and no display.
    if (a.starts_with("--") && !isToolkitOption(a)) return usageError(a);
  }
  QApplication app(argc, argv);
  // The toolkit has taken its own options; a dash left over is a mistake,
  // not a file to open.
  const QStringList left = QApplication::arguments();
  for (qsizetype i = 1; i < left.size() && left.at(i) != QLatin1String("--"); ++i)
    if (left.at(i).startsWith('-') && left.at(i).size() > 1)
      return usageError(left.at(i).toStdString());
  QApplication::setApplicationName(QStringLiteral("QUIBELO"));
  // Lets the desktop match the window to its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quibelo.quibelo"));
  TForm1 Form1;
  Form1.show();
  // "quibelo FILE" opens a session; otherwise a session that did not end
  // normally is offered for resuming.
  Form1.STARTSESSION(QApplication::arguments());
  return app.exec();
}
