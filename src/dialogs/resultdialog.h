#pragma once

#include <QDialog>
#include <QKeyEvent>

// A modal dialog that ends with a result code: 0 when cancelled, else what the dialog set.
// Esc and the title bar's close button end it with the code set so far.
class ResultDialog : public QDialog
{
public:
    using QDialog::QDialog;

    int ResultCode() const { return m_resultCode; }
    void reject() override { done(m_resultCode); }

protected:
    // Ends the dialog with this code.
    void finish(int code)
    {
        m_resultCode = code;
        done(code);
    }
    // For the dialogs' event filters: Enter runs enter, Esc rejects; true for either key.
    template<typename Enter>
    bool enterOrEscape(const QEvent *event, Enter enter)
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<const QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            enter();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
        return false;
    }

    int m_resultCode = 0;
};
