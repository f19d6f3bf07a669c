#pragma once

#include <QAbstractSpinBox>

// A size field of the file filter: keeps the text as typed (digits, one sign, one ".") so the
// filter dialog can cut it to two decimals itself; the up/down steps move it by 1 within
// 0..99999999 and write it with two decimals.
class SizeSpinEdit final : public QAbstractSpinBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SizeSpinEdit)

public:
    static constexpr double Maximum = 99999999;

    explicit SizeSpinEdit(QWidget *parent = nullptr);

    void setValue(double value);
    void setText(const QString &text);
    // The text as a number; an empty text or a lone sign counts as 0.
    double value() const;

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;

protected:
    StepEnabled stepEnabled() const override;
};
