#pragma once

class QApplication;

// The program's start after the application object exists: the trusted
// authorities, the main window, the single-instance lock and the event loop.
int runTressoly(QApplication &app);
