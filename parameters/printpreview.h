#ifndef PRINTPREVIEW_H
#define PRINTPREVIEW_H

#include <functional>

class QPrintPreviewDialog;

// Runs the modal print preview. Replaceable, so that a test without a screen can look at
// the dialog, let it render and close it.
namespace PrintPreview {

using Runner = std::function<void(QPrintPreviewDialog &)>;

void run(QPrintPreviewDialog &dialog);

// An empty runner brings back the modal dialog.
void setRunner(Runner runner);

} // namespace PrintPreview

#endif // PRINTPREVIEW_H
