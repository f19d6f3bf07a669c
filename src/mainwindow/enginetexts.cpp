/*
 * Keeps the engine's shown forms and those of the count line, replaced as a whole by set(), and
 * looks texts up in them. The QString form looks up the text's UTF-8 bytes and returns the text
 * unchanged when no shown form is found.
 */
#include "mainwindow/enginetexts.h"

namespace vx::enginetexts {

namespace {

ShownForms g_engine;
ShownForms g_countLine;

} // namespace

void set(ShownForms engine, ShownForms countLine)
{
    g_engine = std::move(engine);
    g_countLine = std::move(countLine);
}

std::string shown(std::string_view text)
{
    return g_engine.shownOr(text);
}

QString shown(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const std::optional<std::string> s
        = g_engine.shown(std::string_view(bytes.constData(), size_t(bytes.size())));
    return s ? QString::fromStdString(*s) : text;
}

std::optional<std::string> shownCountLine(std::string_view line)
{
    return g_countLine.shown(line);
}

} // namespace vx::enginetexts
