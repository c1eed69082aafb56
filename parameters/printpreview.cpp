/*
 * Sends each preview through one replaceable function, kept in a static that starts empty and then
 * means the modal dialog.
 */
#include "printpreview.h"

#include <QPrintPreviewDialog>

namespace PrintPreview {

namespace {

Runner &runner()
{
    static Runner replaced;
    return replaced;
}

} // namespace

void run(QPrintPreviewDialog &dialog)
{
    if (runner())
        runner()(dialog);
    else
        dialog.exec();
}

void setRunner(Runner replacement)
{
    runner() = std::move(replacement);
}

} // namespace PrintPreview
