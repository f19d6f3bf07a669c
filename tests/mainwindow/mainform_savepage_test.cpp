// "Save page as..." on the popup menu: a real search's page saved as text and as JSON lines,
// and a save that fails.
#include "windowtest.h"

#include "common/bytes.h"
#include "common/resultlines.h"
#include "engine/hitmarker.h"
#include "filesizelimit.h"
#include "history/resultfile.h"
#include "mainwindow/mainform.h"
#include "mainwindow/resultlistmodel.h"
#include "mainwindow/resultpage.h"
#include "temptree.h"
#include "testrequest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <algorithm>

#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

// a.txt has a capitalised, CRLF-ended hit line and a line with two hits; b.txt has one long line
// with two hits far apart. Searching for needle this gives 6 matches on 4 lines in 3 files, as the
// test's stats expect: a.txt 3, b.txt 2, needle.txt 1.
const TempTree::Entries kFiles = {
    {"a.txt", "first line\na Needle here\r\nand needle, needle there\n"},
    {"d/b.txt",
     "nothing\n" + std::string(150, 'x') + " needle " + std::string(150, 'y') + " needle end\n"},
    {"d/c.txt", "no hit\n"},
    {"d/needle.txt", "needle\n"},
};

// Chooses "Save page as..." as a user would and answers the save dialog with `name` typed into
// it and `filter` chosen. The boxes that follow are answered by `boxes`, made before the dialog
// closes so it does not take the dialog for one of them.
void savePage(TVXMainForm &window, const QString &name, const QString &filter,
              std::unique_ptr<BoxAnswerer> &boxes, const QList<bool> &answers = {})
{
    bool answered = false;
    // Queued before the menu item is triggered, so it runs inside the save dialog's event loop.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // Any other modal widget is ignored, which leaves `answered` false and fails the check
        // below.
        if (!dlg || dlg->objectName() != QLatin1String("SavePageDialog"))
            return;
        QCOMPARE(dlg->nameFilters(), (QStringList{"Text (*.txt)", "JSON lines (*.jsonl *.json)"}));
        dlg->selectNameFilter(filter);
        // The name is typed into the dialog's file-name field, as a user would.
        dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(name);
        boxes = std::make_unique<BoxAnswerer>(answers);
        answered = true;
        static_cast<QDialog *>(dlg)->accept();
    });
    QAction *item = window.findChild<QAction *>(QStringLiteral("N10"));
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    QCOMPARE(item->text(), QStringLiteral("Save page as..."));
    // Returns only after the dialog and any boxes after it are done.
    item->trigger();
    QVERIFY(answered);
}

// One hit as a page row shows it: file path, line number and line text. The defaulted == serves
// std::count and the vector comparisons.
struct PageHit
{
    std::string path;
    uint64_t line;
    std::string context;

    bool operator==(const PageHit &) const = default;
};

// A file that cannot be opened reads as empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class MainFormSavePageTest final : public QObject
{
    Q_OBJECT

private slots:
    void savesThePage_data();
    void savesThePage();
    void addedExtensionAsksBeforeReplacing_data();
    void addedExtensionAsksBeforeReplacing();
    void failedSaveIsReported_data();
    void failedSaveIsReported();
};

void MainFormSavePageTest::savesThePage_data()
{
    QTest::addColumn<bool>("names");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("text, extension from the filter") << false << "Text (*.txt)"
                                                     << "page"
                                                     << "page.txt";
    // The filter's first pattern, .jsonl, is added to a name typed without an extension.
    QTest::newRow("JSON lines, extension from the filter") << false << "JSON lines (*.jsonl *.json)"
                                                           << "page"
                                                           << "page.jsonl";
    // An extension in the typed name chooses the format, whatever the filter.
    QTest::newRow("JSON lines by the name's extension") << false << "Text (*.txt)"
                                                        << "page.json"
                                                        << "page.json";
    QTest::newRow("text by the name's extension") << false << "JSON lines (*.jsonl *.json)"
                                                  << "page.txt"
                                                  << "page.txt";
    QTest::newRow("file names as JSON lines") << true << "JSON lines (*.jsonl *.json)"
                                              << "names"
                                              << "names.jsonl";
}

void MainFormSavePageTest::savesThePage()
{
    QFETCH(bool, names);
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    TestHome home;
    writeEnglishSettings(home);
    const TempTree tree(kFiles);
    QTemporaryDir out;
    SearchRequest r = testRequest(tree.root(), "needle");
    if (names) {
        // A file-name search; all four .txt files are expected though the mask is upper case.
        r.kind = SearchKind::FileNames;
        r.option.SearchText = "*.TXT";
    }
    const auto window = startWindow();
    QVERIFY(searchAndSave(*window, r));
    const TResultListModel *model = window->currentPage()->resultModel();
    const Lines page = model->lines();

    std::unique_ptr<BoxAnswerer> boxes;
    savePage(*window, out.filePath(typed), filter, boxes);
    QVERIFY(boxes);
    QCOMPARE(boxes->texts(), QStringList());
    // Only the one file, under the expected name, was written.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{saved});
    const QByteArray bytes = readAll(out.filePath(saved));

    if (saved.endsWith(QLatin1String(".txt"))) {
        // Byte for byte what the page's result file holds.
        const QString historyFile = home.path("history/" + window->currentPage()->historyName());
        QCOMPARE(bytes, readAll(historyFile));
        QVERIFY(vx::splitResultLines(bytes.toStdString()) == page);
        return;
    }

    std::vector<nlohmann::json> records;
    // One JSON object per non-empty line; the last one is the summary.
    for (const QByteArray &line : bytes.split('\n'))
        if (!line.isEmpty())
            records.push_back(nlohmann::json::parse(line.toStdString()));
    QVERIFY(!records.empty());
    QVERIFY(records.back()["type"] == "summary");
    if (names) {
        Lines listed, expected;
        for (const auto &rec : records)
            if (rec["type"] == "name")
                listed.push_back(rec["data"]["path"]["text"].get<std::string>());
        // The path rows right after the header row, up to the first row that is not a path.
        for (size_t row = 1; row < page.size() && page[row].starts_with('/'); ++row)
            expected.push_back(page[row]);
        QCOMPARE(listed.size(), size_t(4));
        QVERIFY(listed == expected);
        QCOMPARE(records.back()["data"]["stats"]["names"].get<int>(), 4);
        return;
    }

    // The page's hits: each file's hit lines, a line with several hits shown once per hit.
    std::vector<PageHit> pageHits;
    std::string path;
    // Rows with no hit context are path rows or other lines. Path rows set the file for the hits
    // that follow them.
    for (size_t row = 1; row < page.size(); ++row) {
        const size_t context = hitContextStart(page[row]);
        if (context == std::string::npos) {
            if (page[row].starts_with('/'))
                path = page[row];
            continue;
        }
        // stoull skips the four characters before the number and stops at the first non-digit, so
        // `   (12): text` gives 12.
        pageHits.push_back({path, std::stoull(page[row].substr(4)), page[row].substr(context)});
    }
    QCOMPARE(pageHits.size(), size_t(6));
    // The records' matches, each repeated for its hits as the page shows them.
    const HitMarker marker("needle", false, false);
    std::vector<PageHit> fromRecords;
    for (const auto &rec : records) {
        if (rec["type"] != "match")
            continue;
        const auto &data = rec["data"];
        const PageHit hit{data["path"]["text"].get<std::string>(),
                          data["line_number"].get<uint64_t>(),
                          data["lines"]["text"].get<std::string>()};
        std::vector<HitMarker::Range> submatches;
        for (const auto &sub : data["submatches"]) {
            submatches.push_back({sub["start"].get<size_t>(), sub["end"].get<size_t>()});
            // Lower-cased first, so the `Needle` hit in a.txt counts too.
            QCOMPARE(vx::toAsciiLower(sub["match"]["text"].get<std::string>()), "needle");
        }
        QVERIFY(!submatches.empty());
        QVERIFY(submatches == marker.marks(hit.context));
        // A short line is one record for all its hits; a long one a record for each window.
        const size_t shown = std::count(pageHits.begin(), pageHits.end(), hit);
        QVERIFY(shown == 1 || shown == submatches.size());
        fromRecords.insert(fromRecords.end(), shown, hit);
    }
    // The records must give the page's hits in the page's order as well.
    QVERIFY(fromRecords == pageHits);
    const auto &stats = records.back()["data"]["stats"];
    QCOMPARE(stats["matches"].get<int>(), 6);
    QCOMPARE(stats["matched_lines"].get<int>(), 4);
    QCOMPARE(stats["searches_with_match"].get<int>(), 3);
}

// The dialog asks about the name as typed; a file found under the name with the filter's
// extension added is asked about before it is replaced.
void MainFormSavePageTest::addedExtensionAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("kept") << false;
    QTest::newRow("replaced") << true;
}

void MainFormSavePageTest::addedExtensionAsksBeforeReplacing()
{
    QFETCH(bool, replace);
    TestHome home;
    writeEnglishSettings(home);
    const TempTree tree(kFiles);
    QTemporaryDir out;
    // An existing page.jsonl holding "old"; the name typed below has no extension, and the filter
    // adds .jsonl to it.
    const QString target = out.filePath(QStringLiteral("page.jsonl"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const auto window = startWindow();
    QVERIFY(searchAndSave(*window, testRequest(tree.root(), "needle")));

    std::unique_ptr<BoxAnswerer> boxes;
    savePage(*window, out.filePath(QStringLiteral("page")),
             QStringLiteral("JSON lines (*.jsonl *.json)"), boxes, {replace});
    QVERIFY(boxes);
    // The one box is the replace question, answered with the row's `replace`.
    QCOMPARE(boxes->texts(), QStringList{target + "\nexists already. Replace it?"});
    const QByteArray bytes = readAll(target);
    QCOMPARE(bytes == "old", !replace);
    QCOMPARE(bytes.startsWith(R"({"data":{"path":)"), replace);
    // Whatever the answer, no second file such as an extensionless `page` is left.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"page.jsonl"});
}

void MainFormSavePageTest::failedSaveIsReported_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("filter");
    // Both causes under both filters: four rows.
    for (const char *filter : {"Text (*.txt)", "JSON lines (*.jsonl *.json)"}) {
        QTest::addRow("file too large, %s", filter) << "limit" << filter;
        QTest::addRow("read-only folder, %s", filter) << "read-only" << filter;
    }
}

void MainFormSavePageTest::failedSaveIsReported()
{
    QFETCH(QString, cause);
    QFETCH(QString, filter);
    // Folder permissions do not stop root, so the read-only case would not fail.
    if (cause == QLatin1String("read-only") && ::geteuid() == 0)
        QSKIP("root writes into a read-only folder");
    TestHome home;
    writeEnglishSettings(home);
    const TempTree tree(kFiles);
    QTemporaryDir out;
    const auto window = startWindow();
    QVERIFY(searchAndSave(*window, testRequest(tree.root(), "needle")));

    std::unique_ptr<BoxAnswerer> boxes;
    {
        std::unique_ptr<FileSizeLimit> limit;
        // The limit object lives only until the closing brace, past the save.
        if (cause == QLatin1String("limit"))
            limit = std::make_unique<FileSizeLimit>(16);
        else
            QVERIFY(QFile::setPermissions(out.path(), QFile::ReadOwner | QFile::ExeOwner));
        savePage(*window, out.filePath(QStringLiteral("page")), filter, boxes);
    }
    // Write is given back before any check, because savePage's QVERIFYs return only from savePage.
    // This way the temporary folder can still be removed even if a check below fails.
    QFile::setPermissions(out.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(boxes);
    QCOMPARE(boxes->texts().size(), 1);
    const QString text = boxes->texts().constFirst();
    QVERIFY2(text.startsWith(QLatin1String("The page could not be saved:")), qPrintable(text));
    QVERIFY2(text.contains(out.path()), qPrintable(text));
    const QString reason = cause == QLatin1String("limit") ? QStringLiteral("too large")
                                                           : QStringLiteral("Permission denied");
    QVERIFY2(text.contains(reason), qPrintable(text));
    // Hidden files are listed too, so no partly written file may be left behind.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(MainFormSavePageTest)
#include "mainform_savepage_test.moc"
