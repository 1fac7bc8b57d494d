// The program entry: the application, the main window, the event loop. The
// program ends when the main window closes.
#include <QApplication>

#include "unit1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("QUIBELO"));
  // Lets the desktop match the window to its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quibelo.Quibelo"));
  TForm1 Form1;
  Form1.show();
  // "quibelo FILE" opens a session; otherwise a session that did not end
  // normally is offered for resuming.
  Form1.STARTSESSION(QApplication::arguments());
  return app.exec();
}
