#pragma once

#include "domain/document/document_table.h"
#include "domain/document/document_text_format.h"
#include "domain/document/document_text_style.h"
#include "domain/models/creator/creator_idea_document_block.h"
#include "editor/layout/editor_document_fonts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <optional>
#include <vector>

namespace orvel::bench {

// The frame after a keystroke: the posted build and its after-frame work, then the repaint of
// what it marked changed, which the window's update request runs.
inline void runEditorFrame()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// One keystroke's time on the wall and on the CPU of the thread that ran it, so a keystroke the
// machine preempted is told apart from one that worked longer.
struct EditorKeystrokeTime {
    double wallMs = 0;
    double cpuMs = 0;
};

class EditorKeystrokeClock {
public:
    EditorKeystrokeClock()
    {
        _wall.start();
        _cpuStart = threadCpuMs();
    }
    EditorKeystrokeTime elapsed() const { return {_wall.nsecsElapsed() / 1e6, threadCpuMs() - _cpuStart}; }

private:
    static double threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    QElapsedTimer _wall;
    double _cpuStart = 0;
};

// The keystroke counters of the editor benchmarks, of the wall time and of the thread's CPU
// time ("_cpu"): the median and the slowest keystroke and how many took longer than the 8 ms of
// a frame.
inline void reportEditorKeystrokes(benchmark::State &state, const std::vector<EditorKeystrokeTime> &keystrokes)
{
    constexpr double kFrameTargetMilliseconds = 8;
    const auto report = [&](const char *suffix, auto time) {
        std::vector<double> milliseconds;
        for (const EditorKeystrokeTime &keystroke : keystrokes)
            milliseconds.push_back(time(keystroke));
        std::sort(milliseconds.begin(), milliseconds.end());
        state.counters[std::string("median") + suffix + "_ms"] = milliseconds[milliseconds.size() / 2];
        state.counters[std::string("slowest") + suffix + "_ms"] = milliseconds.back();
        state.counters[std::string("over_8ms") + suffix] = static_cast<double>(std::count_if(
            milliseconds.begin(), milliseconds.end(), [](double ms) { return ms > kFrameTargetMilliseconds; }));
    };
    report("", [](const EditorKeystrokeTime &k) { return k.wallMs; });
    report("_cpu", [](const EditorKeystrokeTime &k) { return k.cpuMs; });
}

// One block of the benchmark document.
struct EditorBenchBlock {
    enum class Kind { heading, paragraph, listItem, table };
    Kind kind;
    QString text;
    std::optional<DocumentTable> table{};
};

// The document of the layout benchmarks: per section a heading, two paragraphs, three list
// items and a three-column table of four rows. 193 sections fill 100 A4 pages.
inline QList<EditorBenchBlock> editorBenchDocument(int sections)
{
    using Kind = EditorBenchBlock::Kind;
    const QString paragraph = QStringLiteral(
        "Haftalık planın bu bölümü, ekibin önümüzdeki günlerde yapacağı işleri ve her birinin neden önemli "
        "olduğunu anlatır; kararlar, sorumlular ve teslim tarihleri aşağıdaki tabloda özetlenmiştir.");
    QList<EditorBenchBlock> blocks;
    for (int s = 0; s < sections; ++s) {
        blocks.append({Kind::heading, QStringLiteral("Bölüm %1").arg(s + 1)});
        blocks.append({Kind::paragraph, paragraph});
        blocks.append({Kind::paragraph, paragraph + QStringLiteral(" Ek notlar ve açık sorular da burada durur.")});
        for (int item = 0; item < 3; ++item)
            blocks.append({Kind::listItem, QStringLiteral("Madde %1: gözden geçirilecek iş").arg(item + 1)});
        QList<DocumentTableRow> rows;
        for (int r = 0; r < 4; ++r) {
            QList<DocumentTableCell> cells;
            for (int c = 0; c < 3; ++c)
                cells.append(DocumentTableCell(QStringLiteral("s%1r%2c%3").arg(s).arg(r).arg(c),
                                               c == 2 ? QStringLiteral("Açıklama: biraz daha uzun bir hücre metni")
                                                      : QStringLiteral("Hücre %1.%2").arg(r).arg(c)));
            rows.append(DocumentTableRow(QStringLiteral("s%1r%2").arg(s).arg(r), cells));
        }
        blocks.append({Kind::table, {},
                       DocumentTable(QStringLiteral("s%1").arg(s), {QStringLiteral("s%1a").arg(s),
                                     QStringLiteral("s%1b").arg(s), QStringLiteral("s%1c").arg(s)}, rows, true)});
    }
    return blocks;
}

// The benchmark document as a column's blocks: headings of level 1, bullet items, tables under
// an empty caption.
inline QList<CreatorIdeaDocumentBlock> editorBenchDocumentBlocks(int sections)
{
    using Kind = EditorBenchBlock::Kind;
    const DocumentTextFormat bullet(0, {},
                                    DocumentTextStyle(DocumentBlockStyle(false, DocumentListStyle::bullet,
                                                                         DocumentAlignment::start, std::nullopt, 0, 0)));
    QList<CreatorIdeaDocumentBlock> blocks;
    for (const EditorBenchBlock &block : editorBenchDocument(sections)) {
        CreatorIdeaDocumentBlock converted{.title = block.text, .table = block.table};
        if (block.kind == Kind::heading)
            converted.textFormat = DocumentTextFormat(1);
        else if (block.kind == Kind::listItem)
            converted.textFormat = bullet;
        blocks.append(converted);
    }
    return blocks;
}

// The layout benchmarks measure with the document faces, which need a GUI application; the view
// benchmark shows widgets on it.
inline int runEditorLayoutBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ensureEditorDocumentFontsLoaded();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace orvel::bench
