#include "platform/appicon.h"

#include <QDir>
#include <QIconEngine>

#include <memory>

namespace {

// One folder per size, as the hicolor theme lays them out: hicolor/NxN/apps/vexlorin.png.
const QString kThemeFolder = QStringLiteral(":/icons/hicolor");

// The sizes are known from the folders' names; the pictures are decoded the first time one is
// asked for. A window that is never drawn by a window system (a search run headless) then
// decodes none, and does not load the picture readers either.
class LazyIconEngine final : public QIconEngine
{
public:
    LazyIconEngine()
    {
        const QDir theme(kThemeFolder);
        for (const QString &folder : theme.entryList(QDir::Dirs)) {
            const qsizetype x = folder.indexOf(QLatin1Char('x'));
            bool wide = false, high = false;
            const int width = folder.left(x).toInt(&wide);
            const int height = folder.mid(x + 1).toInt(&high);
            if (x > 0 && wide && high)
                m_sizes.append(QSize(width, height));
        }
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return loaded().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        // The pictures are all of the normal mode and state, as a decoded icon lists them.
        if (mode == QIcon::Normal && state == QIcon::Off)
            return m_sizes;
        return loaded().availableSizes(mode, state);
    }
    bool isNull() override { return m_sizes.isEmpty(); }
    QString key() const override { return QStringLiteral("vexlorin-lazy"); }
    QIconEngine *clone() const override { return new LazyIconEngine(*this); }

private:
    const QIcon &loaded()
    {
        if (!m_loaded) {
            m_loaded = std::make_shared<QIcon>();
            for (const QSize &size : std::as_const(m_sizes))
                m_loaded->addFile(kThemeFolder
                                  + QStringLiteral("/%1x%2/apps/vexlorin.png")
                                        .arg(size.width())
                                        .arg(size.height()));
        }
        return *m_loaded;
    }

    QList<QSize> m_sizes;
    std::shared_ptr<QIcon> m_loaded; // copies of the engine share what one of them decoded
};

} // namespace

QIcon applicationIcon()
{
    return QIcon(new LazyIconEngine);
}
