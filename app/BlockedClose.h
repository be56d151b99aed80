// Closing the main window while one of the program's dialogs is modal.
#pragma once

class QWidget;

// Qt drops the window manager's close request for a window that a modal
// dialog blocks, so a click on the main window's close button while the
// launcher, a message or an export's progress is up would do nothing. The
// request is taken before Qt drops it (on X11) and handed to
// CloseThroughModalDialogs.
void InstallBlockedCloseHandling(QWidget *window);

// Cancels the modal dialogs from the top one down (an export's progress
// stops the export at the page it is on) and then closes window as its own
// close button would.
void CloseThroughModalDialogs(QWidget *window);
