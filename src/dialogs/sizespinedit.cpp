/*
 * Provides a spin box for a non-negative decimal size whose line edit text is the only store.
 * value() parses it, setValue writes it with two decimals, and the arrows step by whole units
 * within 0..Maximum.
 */
#include "dialogs/sizespinedit.h"

#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>

SizeSpinEdit::SizeSpinEdit(QWidget *parent)
    : QAbstractSpinBox(parent)
{
    setButtonSymbols(UpDownArrows);
    setAccelerated(true);
    // The box shows 0.00 from the start.
    setValue(0);
}

void SizeSpinEdit::setValue(double value)
{
    setText(QString::number(value, 'f', 2));
}

void SizeSpinEdit::setText(const QString &text)
{
    lineEdit()->setText(text);
}

double SizeSpinEdit::value() const
{
    bool ok = false;
    const double v = text().toDouble(&ok);
    // Text that does not parse, such as an empty string, "-" or ".", which validate accepts, reads
    // as 0.
    return ok ? v : 0.0;
}

void SizeSpinEdit::stepBy(int steps)
{
    // For example, 1.5 stepped up becomes 2.50, and -3 stepped up becomes 0.00.
    setValue(std::clamp(value() + steps, 0.0, Maximum));
    selectAll();
}

QValidator::State SizeSpinEdit::validate(QString &input, int &pos) const
{
    static const QRegularExpression allowed(QStringLiteral("^[+-]?[0-9]*(\\.[0-9]*)?$"));
    return allowed.match(input).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled SizeSpinEdit::stepEnabled() const
{
    if (!isEnabled())
        return StepNone;
    const double v = value();
    StepEnabled steps = StepNone;
    if (v < Maximum)
        steps |= StepUpEnabled;
    if (v > 0)
        steps |= StepDownEnabled;
    return steps;
}
