// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QTextEdit>
#include <QWidget>

#include "console/display.h"
#include "platform/services.h"
#include "platform/stage/simulated_scheduler.h"
#include "platform/stage/stage_desktop.h"

namespace {

// A desktop that only remembers what was asked of the console's window.
class StubWindow : public platform::PlatformWindow {
public:
    QSize OuterSize() const override { return {TfDisplay::ClientWidth, TfDisplay::ClientHeight}; }
    void Present(const QImage&, std::uint8_t) override { }
    void Move(int x, int y) override { position = {x, y}; }
    QPoint Position() const override { return position; }
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
    bool IsVisible() const override { return visible; }
    void SetStayOnTop(bool on) override { on_top = on; }
    void SetCursor(platform::CursorShape) override { }
    void SetCaption(const QString&) override { }
    QString Name() const override { return name; }

    QString name;
    QPoint position;
    bool visible = false;
    bool on_top = false;
};

// Hands out widget windows only and remembers the last one, so a test can look at what the display
// under test asked for. Most other calls do nothing or return an empty answer.
class StubDesktop : public platform::Desktop {
public:
    std::unique_ptr<platform::PlatformWindow> CreateLayeredWindow(const QString&, QSize, platform::WindowRole,
                                                                  platform::WindowEvents*) override
    {
        // No layered window is on offer here; a test that needs one has to extend this stub.
        return nullptr;
    }
    std::unique_ptr<platform::PlatformWindow> CreateWidgetWindow(const QString& name, QWidget* content,
                                                                 platform::WindowRole, platform::WindowEvents*) override
    {
        auto window = std::make_unique<StubWindow>();
        window->name = name;
        // The caller owns the window, and this is a plain pointer into it. It may be read only
        // while that owner keeps the window, so tests use it while the Rig's display is alive.
        last_window = window.get();
        last_content = content;
        return window;
    }
    QRect WorkArea() const override { return {0, 0, 1024, 768}; }
    std::optional<std::string> OpenFileDialog(const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<std::string> SaveFileDialog(const QString&) override { return std::nullopt; }
    QString ClipboardText() override { return {}; }
    void SetClipboardText(const QString&) override { }
    void ShowMessage(const QString&) override { }
    // Any error report raised during a test makes that test fail with the report's text, without
    // stopping it.
    void ShowErrorReport(const QString& text) override { ADD_FAILURE() << text.toStdString(); }
    void SetActivationHandler(std::function<void(bool)>) override { }
    void Quit() override { }

    StubWindow* last_window = nullptr;
    QWidget* last_content = nullptr;
};

// The mark the console shows after its last character. Expected texts add it by hand, as
// VisibleText() includes it.
const QString kCursor = QStringLiteral("\u00a4");

// A console on its own simulated clock and stub desktop.
struct Rig {
    // The display is built in the constructor's body, after all members are initialised, so the
    // clock and desktop are already installed through the services when it looks for them.
    Rig() { display = std::make_unique<TfDisplay>(); }
    ~Rig()
    {
        // The display goes first, while the services, desktop and clock it was built on still
        // exist. The default locale is global to the process, so it is put back to C for the tests
        // that follow.
        display.reset();
        QLocale::setDefault(QLocale::c());
    }

    // Types everything queued; returns the number of 50 ms ticks it took.
    int TypeAll()
    {
        const double start = clock.Now();
        // The limit is simulated time, so ten minutes of typing costs little real time. Running
        // into it fails the test instead of hanging it.
        EXPECT_TRUE(clock.RunUntilQuiet(600'000));
        // Elapsed simulated time over the typing interval, cut to a whole number: a wipe and six
        // characters end at 350 ms, which gives 7. It counts from the moment of the call, so call
        // it right after queueing.
        return static_cast<int>((clock.Now() - start) / TfDisplay::TypingInterval);
    }
    QString Shown() const { return display->VisibleText(); }

    // The order of these members matters: the services point at the clock and the desktop, so both
    // must be declared before them and outlive them.
    platform::SimulatedScheduler clock;
    StubDesktop desktop;
    platform::ServicesScope services{{.scheduler = &clock, .desktop = &desktop}};
    std::unique_ptr<TfDisplay> display;
};

TEST(Console, StartsEmptyHiddenAndStayingOnTop)
{
    Rig rig;
    ASSERT_NE(rig.desktop.last_window, nullptr);
    EXPECT_EQ(rig.desktop.last_window->name, QStringLiteral("fDisplay"));
    EXPECT_EQ(rig.desktop.last_content, &rig.display->Content());
    EXPECT_EQ(rig.display->Content().size(), QSize(228, 125));
    EXPECT_TRUE(rig.desktop.last_window->on_top);
    EXPECT_FALSE(rig.display->IsVisible());
    EXPECT_EQ(rig.Shown(), QString());
    // The global pointer refers to the display that was just built.
    EXPECT_EQ(fDisplay, rig.display.get());
    // An idle console keeps no timer running; RunUntilQuiet in the other tests relies on the
    // typing timer stopping once the queue is empty.
    EXPECT_EQ(rig.clock.ActiveTimers(), 0u);
}

// Each wipe costs one tick and so does each character, line breaks included. The expected ticks
// are written as sums in that order: "Hello" with a wipe is 1 + 5, and the empty wipe after it
// adds 1.
TEST(Console, TypesEachCharacterInItsOwnTick)
{
    struct Print {
        QString text;
        bool clear_first;
    };
    struct Case {
        const char* name;
        std::vector<Print> prints;
        QString want;
        int ticks;
    };
    // Eight digits and eight returns make 16 ticks and leave the cursor alone on the ninth line.
    // That alone does not wipe; the next character does.
    const QString nine_lines = QStringLiteral("1\r2\r3\r4\r5\r6\r7\r8\r");
    const std::vector<Case> cases{
        {"a wipe with no text", {{"Hello", true}, {"", true}}, kCursor, 6 + 1},
        {"text on both sides of a wipe", {{"ab", true}, {"cd", true}}, "cd" + kCursor, 3 + 3},
        {"two returns leave an empty line",
         {{"Hello Dave\r\rPress PLAY to start", true}},
         "Hello Dave\n\nPress PLAY to start" + kCursor,
         1 + 31},
        {"a line feed is a line break too", {{"a\nb", true}}, "a\nb" + kCursor, 4},
        {"eight lines and the cursor's fit",
         {{"1\r2\r3\r4\r5\r6\r7\r", true}, {"X", false}},
         "1\n2\n3\n4\n5\n6\n7\nX" + kCursor,
         1 + 14 + 1},
        {"the cursor alone on the ninth line: the next character wipes",
         {{nine_lines, true}, {"XY", false}},
         "XY" + kCursor,
         1 + 16 + 2},
        {"before any wipe there is no cursor mark", {{"ab", false}}, "ab", 2},
        {"one tick per code point, never half of one",
         {{QStringLiteral("N\u00b05 \u00b5s \u20ac\U0001F600"), true}},
         QStringLiteral("N\u00b05 \u00b5s \u20ac\U0001F600") + kCursor,
         1 + 9},
        {"a cursor mark in the text is only text", {{kCursor + "x", true}}, kCursor + "x" + kCursor, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new console for each case, because whether a wipe has ever happened decides if the
        // cursor mark is shown.
        Rig rig;
        for (const auto& print : c.prints) {
            rig.display->Print(print.text, print.clear_first);
        }
        EXPECT_EQ(rig.TypeAll(), c.ticks);
        EXPECT_EQ(rig.Shown(), c.want);
    }
}

TEST(Console, KeepsItsPaceAndAPrintWhileTypingDoesNotRestartTheTick)
{
    Rig rig;
    rig.display->Print("abc", true);
    rig.clock.RunFor(75); // the wipe was typed at 50 ms
    ASSERT_EQ(rig.Shown(), kCursor);
    // Queued at 75 ms, between two ticks. Had this restarted the interval, the next tick would
    // fall at 125 ms and the sample at 110 ms would still show the bare cursor.
    rig.display->Print("de", false);
    rig.display->Hide(); // hidden, it types on
    // Ticks stay at 100, 150, ... ms; sampled 10 ms after each.
    double sample = 110;
    // The five characters are typed at 100 to 300 ms and sampled at 110 to 310 ms. The sixth
    // sample, at 360 ms, shows that nothing more is typed.
    for (const char* want : {"a", "ab", "abc", "abcd", "abcde", "abcde"}) {
        // Runs up to an absolute time rather than by a fixed step, so the samples stay 10 ms
        // behind the ticks.
        rig.clock.RunFor(sample - rig.clock.Now());
        sample += TfDisplay::TypingInterval;
        EXPECT_EQ(rig.Shown(), want + kCursor) << "at " << rig.clock.Now() << " ms";
    }
    EXPECT_EQ(rig.clock.ActiveTimers(), 0u);
}

// Lines queued as quick hands make them, one drop line every `every` ms:
// each line begins within CatchUpTime (and a tick) of being queued, however
// much text came before it; none is lost, every line shows whole; and while
// nothing waits that long, each character takes its own tick.
TEST(Console, NoLineWaitsMuchLongerThanCatchUpTime)
{
    struct Case {
        const char* name;
        int lines;
        double every; // ms from one line to the next
        bool at_pace; // one character a tick all along
    };
    // A line is 23 characters and a break, so 24 ticks or 1200 ms at the normal pace. Every 1300
    // ms leaves time to spare; every 1000 ms falls 200 ms further behind with each line, so the
    // console has to type faster. The second case queues only two lines, and the wait behind one
    // line must not cause any hurry.
    const Case cases[] = {
        {"each line typed before the next", 6, 1300, true},
        {"a line queued behind another's 23 characters", 2, 60, true},
        {"a line a second for a minute", 60, 1000, false},
        {"quick hands: a line every 100 ms for 17 s", 170, 100, false},
    };
    const QString line = QStringLiteral("Dropping N\u00b05... Success");
    for (const auto& [name, lines, every, at_pace] : cases) {
        SCOPED_TRACE(name);
        Rig rig;
        // The opening wipe is typed before anything is counted, so the tallies below start from an
        // empty page that already shows its cursor.
        rig.display->Print("", true);
        rig.TypeAll();
        std::vector<double> queued_at;
        std::vector<std::size_t> starts_at; // characters queued before each line
        std::size_t queued = 0;
        std::vector<double> begun_at;
        std::vector<QString> seen; // lines completed, in order
        QStringList screen;
        std::size_t most_in_a_tick = 0;
        std::size_t typed_before = 0;
        double tick_began = 0;
        // Takes one sample of the console. It is called every 10 ms, several times a tick, so that
        // line starts are timed closely and no page is wiped unseen between two samples.
        const auto look = [&] {
            const std::size_t typed = queued - rig.display->PendingCount();
            // A line has begun once more characters are typed than were queued before it: the
            // second line starts at 24, so it has begun when 25 are typed. One sample may find
            // several lines begun, hence the loop.
            while (begun_at.size() < starts_at.size() && typed > starts_at[begun_at.size()]) {
                begun_at.push_back(rig.clock.Now());
            }
            // Closes a window of one typing interval and keeps the largest number of characters
            // typed in any of them. At the normal pace no window holds more than one.
            if (rig.clock.Now() >= tick_began + TfDisplay::TypingInterval) {
                most_in_a_tick = std::max(most_in_a_tick, typed - typed_before);
                typed_before = typed;
                tick_began = rig.clock.Now();
            }
            QStringList shown = rig.Shown().split(u'\n');
            shown.removeLast(); // the line being typed
            // All lines queued here have the same text, so a wipe shows mainly as fewer finished
            // lines than before. Forgetting the old page makes the lines on the new one count as
            // new: after eight lines, a page with one finished line adds that one.
            if (shown.size() < screen.size() || shown.mid(0, screen.size()) != screen) screen.clear(); // wiped
            for (qsizetype i = screen.size(); i < shown.size(); ++i) seen.push_back(shown[i]);
            screen = shown;
        };
        for (int i = 0; i < lines; ++i) {
            queued_at.push_back(rig.clock.Now());
            starts_at.push_back(queued);
            rig.display->PrintLine(line);
            // PrintLine adds a line break, which is typed and counted like any character.
            queued += static_cast<std::size_t>(line.size()) + 1;
            for (double slept = 0; slept + 10 <= every; slept += 10) {
                rig.clock.RunFor(10);
                look();
            }
        }
        // Queueing is over; this follows the backlog until it is typed, still sampling so the last
        // lines are timed and collected too.
        while (rig.display->PendingCount() > 0) {
            rig.clock.RunFor(10);
            look();
        }
        look();
        // Stops here if a line never began, since the loop below reads both lists with the same
        // index.
        ASSERT_EQ(begun_at.size(), queued_at.size());
        double longest = 0;
        for (std::size_t i = 0; i < queued_at.size(); ++i) longest = std::max(longest, begun_at[i] - queued_at[i]);
        // The allowance above CatchUpTime is one tick, because typing happens only on ticks, plus
        // the 10 ms between samples.
        EXPECT_LE(longest, TfDisplay::CatchUpTime + TfDisplay::TypingInterval + 10);
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(lines));
        EXPECT_EQ(std::count(seen.begin(), seen.end(), line), lines) << "every line whole";
        if (at_pace) {
            EXPECT_EQ(most_in_a_tick, 1u);
        }
    }
}

// A report queued behind lines that leave it too little room is typed on a
// page of its own, whole, rather than wiped halfway by the full page; with
// room left it follows them. A single line and a message longer than a page
// wipe where the page is full, as always.
TEST(Console, KeepsAMessageOfSeveralLinesOnOnePage)
{
    const auto numbered = [](const char* what, int from, int to) {
        QString text;
        for (int i = from; i <= to; ++i) text += QStringLiteral("%1 %2\r").arg(QLatin1String(what)).arg(i);
        return text;
    };
    // The page expected for a typed text: returns appear as line feeds, with the cursor mark at
    // the end. The text is copied first because replace() changes the string it is called on.
    const auto shown = [](const QString& typed) { return QString(typed).replace(u'\r', u'\n') + kCursor; };
    const auto report = [](TfDisplay& display) { // as the solve queues it: three calls
        display.PrintLine("SetValues count : 204");
        display.PrintTime("Processing time :", 2.5e-6L);
        display.PrintLine("Information completed");
    };
    const QString report_lines = "SetValues count : 204\rProcessing time : 2.50 \u00b5s\rInformation completed\r";
    struct Case {
        const char* name;
        int before;                              // lines queued before
        std::function<void(TfDisplay&)> message; // queued a tick later
        QString want;                            // the page once all is typed
    };
    // Eight finished lines fit with the cursor on the ninth. Five lines and a report of three make
    // eight, so they share a page; six and three make nine, so the report gets its own. In the
    // last case two lines and parts 1 to 6 fill the page, part 7 wipes it, and parts 7 to 10
    // remain.
    const Case cases[] = {
        {"a report that fits under five lines", 5, report, shown(numbered("Line", 1, 5) + report_lines)},
        {"a report after six lines", 6, report, shown(report_lines)},
        {"a report after a full page", 8, report, shown(report_lines)},
        {"a single line after a full page", 8, [](TfDisplay& d) { d.PrintLine("X"); }, shown("X\r")},
        {"a message longer than a page", 2, [&](TfDisplay& d) { d.Print(numbered("Part", 1, 10), false); },
         shown(numbered("Part", 7, 10))},
    };
    for (const auto& [name, before, message, want] : cases) {
        SCOPED_TRACE(name);
        Rig rig;
        rig.display->Print(numbered("Line", 1, before), true);
        rig.clock.RunFor(TfDisplay::TypingInterval + 10); // a tick between: two messages
        // Everything the message queues comes in without the clock moving, which is what makes the
        // three calls of the report one message.
        message(*rig.display);
        rig.TypeAll();
        EXPECT_EQ(rig.Shown().toStdString(), want.toStdString());
    }
}

TEST(Console, AWrappedLineCountsAsSeveralAndCanWipeMidLine)
{
    Rig rig;
    rig.display->Print("1\r2\r3\r4\r5\r6\r7\r", true);
    rig.TypeAll();
    // Seven returns put the cursor on the eighth line, so the text below starts there and needs
    // only one wrap to pass the limit.
    ASSERT_EQ(rig.display->LineCount(), 8);
    const QString words = QStringLiteral(
        "Drop a few numbers or OPEN a file and press IGNATION when ready, then wait for the machine to finish");
    rig.display->Print(words, false);
    // Types one character per round and looks at the page before each tick, because the line count
    // before a character decides whether that character wipes.
    for (qsizetype typed = 0; typed < words.size(); ++typed) {
        const int lines = rig.display->LineCount();
        const QString before = rig.Shown();
        rig.clock.RunFor(TfDisplay::TypingInterval);
        if (lines > TfDisplay::MaxLines) {
            // The eighth line has wrapped onto the ninth: wiped in mid-line.
            EXPECT_EQ(lines, 9);
            // Seven line breaks but nine displayed lines: the extra line comes from wrapping
            // alone, so counting breaks in the text would miss it.
            EXPECT_EQ(before.count(u'\n'), 7);
            // Here typed is at least 1, as the count was eight before the text began. The last
            // character typed must not be a space, so the wrap came inside or at the end of a
            // word.
            EXPECT_NE(words[typed - 1], u' ') << "wrapped after the word " << before.toStdString();
            // The character that triggers the wipe is not lost; it becomes the first one on the
            // new page.
            EXPECT_EQ(rig.Shown(), QString(words[typed]) + kCursor);
            return;
        }
        // Without a wipe the page only grows: the cursor mark is taken off, the new character
        // added and the mark put back.
        ASSERT_EQ(rig.Shown(), before.chopped(1) + words[typed] + kCursor);
    }
    FAIL() << "the text never wrapped to a ninth line";
}

// LineCount() counts lines after wrapping and must give the same number before the widget is ever
// shown, since the console wipes by it even when hidden.
TEST(Console, CountsDisplayedLinesTheSameShownOrNot)
{
    struct Case {
        QString text;
        bool clear_first;
        int lines;
    };
    for (const auto& [text, clear_first, lines] :
         std::vector<Case>{{"", false, 0},
                           {"abc\r", false, 1}, // a last empty line is not counted
                           {"abc\r", true, 2},  // the cursor mark's line is never empty
                           {"a\r\rb", true, 3},
                           {QString(60, u'W'), true, 3}, // a word wider than the console breaks anywhere
                           {"Drop a few numbers or OPEN a file and press IGNATION when ready", true, 2}}) {
        SCOPED_TRACE(text.toStdString());
        Rig rig;
        rig.display->Print(text, clear_first);
        rig.TypeAll();
        EXPECT_EQ(rig.display->LineCount(), lines);
        rig.display->Content().show(); // what Qt lays out once the widget is on screen
        // Lets Qt handle the show and layout events now, so the second count is taken after the
        // layout for the screen is done.
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.display->LineCount(), lines) << "once shown";
        rig.display->Content().hide();
    }
}

TEST(Console, PrintTimeQueuesOneLineInTheLargestUnitAboveOne)
{
    struct Case {
        QLocale locale;
        long double seconds;
        QString line;
    };
    const QLocale c = QLocale::c();
    // A unit is used only if the value in it is greater than one, so exactly 1 s is printed as
    // 1000.00 ms, and 1 ns, zero and negative times print nothing. The decimal mark follows the
    // default locale, while the digits stay Western even in the Arabic case.
    for (const auto& [locale, seconds, line] : std::vector<Case>{
             {c, 0.5L, "Processing time : 500.00 ms"},
             {c, 2.5e-7L, "Processing time : 250.00 ns"},
             {c, 1.0L, "Processing time : 1000.00 ms"},
             {c, 1500.0L, "Processing time : 1500.00 s"},
             {c, 1.5e-5L, QStringLiteral("Processing time : 15.00 \u00b5s")},
             {c, 1e-9L, ""},
             {c, 0.0L, ""},
             {c, -2.0L, ""},
             {QLocale(QLocale::German, QLocale::Germany), 0.5L, "Processing time : 500,00 ms"},
             {QLocale(QLocale::Arabic, QLocale::Egypt), 12.5L,
              "Processing time : 12" + QLocale(QLocale::Arabic, QLocale::Egypt).decimalPoint() + "50 s"}}) {
        SCOPED_TRACE(static_cast<double>(seconds));
        Rig rig;
        // Set inside the loop, since the Rig of the previous round put the default locale back to
        // C when it was destroyed.
        QLocale::setDefault(locale);
        rig.display->Print("", true);
        rig.display->PrintTime("Processing time :", seconds);
        rig.TypeAll();
        EXPECT_EQ(rig.Shown(), line.isEmpty() ? kCursor : line + "\n" + kCursor);
    }
}

// The console's picture as grabbed, saved under the build directory to look at.
QImage Grab(const TfDisplay& display, const char* name)
{
    // grab() renders the widget even if it is hidden. The fixed pixel format, without alpha, lets
    // images and colours be compared exactly.
    const QImage image = display.Content().grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(VANTREL_SCREENSHOT_DIR);
    image.save(QStringLiteral(VANTREL_SCREENSHOT_DIR "/%1.png").arg(name));
    return image;
}

// For each row inside the frame, the rightmost column with green ink, or -1.
// Fails on any pixel that is not a shade of green on black.
std::vector<int> InkRows(const QImage& image)
{
    std::vector<int> rows;
    // The frame's top and bottom rows are skipped, so entry 0 of the result is image row 1; the
    // columns, by contrast, are true image columns.
    for (int y = 1; y < image.height() - 1; ++y) {
        int last_ink = -1;
        for (int x = 1; x < image.width() - 1; ++x) {
            const QRgb p = image.pixel(x, y);
            // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
            // void.
            EXPECT_TRUE(qRed(p) == 0 && qBlue(p) == 0) << x << "," << y;
            // The threshold leaves out faint edges of smoothed glyphs; full ink has a green value
            // of 128.
            if (qGreen(p) > 40) last_ink = x;
        }
        rows.push_back(last_ink);
    }
    return rows;
}

// Green on black inside a grey one-pixel frame, the cursor mark after the
// last character, and all this without the widget ever being shown.
TEST(Console, LooksLikeATeleprinterWhenGrabbedWithoutBeingShown)
{
    Rig rig;
    rig.display->Print("Hello Dave\r\rPress PLAY to start", true);
    rig.TypeAll();
    const QImage image = Grab(*rig.display, "console");
    ASSERT_EQ(image.size(), QSize(228, 125));

    const QRgb frame = qRgb(50, 50, 50);
    for (int x = 0; x < image.width(); ++x) {
        ASSERT_EQ(image.pixel(x, 0), frame) << x;
        ASSERT_EQ(image.pixel(x, image.height() - 1), frame) << x;
    }
    for (int y = 0; y < image.height(); ++y) {
        ASSERT_EQ(image.pixel(0, y), frame) << y;
        ASSERT_EQ(image.pixel(image.width() - 1, y), frame) << y;
    }
    int greenest = 0;
    for (int y = 1; y < image.height() - 1; ++y) {
        for (int x = 1; x < image.width() - 1; ++x) greenest = std::max(greenest, qGreen(image.pixel(x, y)));
    }
    EXPECT_EQ(greenest, 128);

    // The bottom line's ink reaches past its words by about one character:
    // the cursor mark follows them.
    const std::vector<int> rows = InkRows(image);
    // Searches upwards from the bottom for the first row with ink, which belongs to the last line
    // of text.
    const auto bottom = std::find_if(rows.rbegin(), rows.rend(), [](int x) { return x >= 0; });
    ASSERT_NE(bottom, rows.rend());
    const QFontMetrics metrics(rig.display->Content().font());
    // Turns the reverse iterator into a forward index: with 123 rows, a hit three steps from the
    // end gives 120 - 1 = 119.
    const int bottom_row = static_cast<int>(rows.rend() - bottom) - 1;
    int rightmost = 0;
    // Scans about one line height, as the lowest row of ink alone need not reach the right end of
    // the line.
    for (int y = std::max(0, bottom_row - metrics.height()); y <= bottom_row; ++y)
        rightmost = std::max(rightmost, rows[y]);
    // Where the words should end, measured from the image's left edge: one pixel of frame, two
    // more pixels, then the width of the text.
    const int words_end = 1 + 2 + metrics.horizontalAdvance(QStringLiteral("Press PLAY to start"));
    EXPECT_GT(rightmost, words_end + 2);
    EXPECT_LT(rightmost, words_end + metrics.horizontalAdvance(kCursor) + 3);
}

TEST(Console, HoldsNineLinesOneUnderTheOther)
{
    Rig rig;
    // The eighth line starts with letters that hang below the baseline, the hardest case for
    // keeping it apart from the cursor on the ninth.
    rig.display->Print("1\r2\r3\r4\r5\r6\r7\rgjpq the eighth line\r", true);
    rig.TypeAll();
    ASSERT_EQ(rig.display->LineCount(), 9);
    const std::vector<int> rows = InkRows(Grab(*rig.display, "nine_lines"));
    int bands = 0;
    // A band starts at a row with ink that has none above it. Lines that touched or overlapped
    // would merge into one band and lower the count.
    for (std::size_t y = 0; y < rows.size(); ++y) {
        if (rows[y] >= 0 && (y == 0 || rows[y - 1] < 0)) ++bands;
    }
    // Eight lines of text and the cursor's own line.
    EXPECT_EQ(bands, 9);
    // The font's own line spacing: digits' tops 13 pixels apart.
    for (int line = 1; line < 7; ++line) {
        // Returns the row where band n starts, counting from 0, or -1 if there are fewer bands.
        // Only the seven digit lines are compared, because the letters on the eighth do not share
        // the digits' height.
        const auto top = [&](int n) {
            int seen = 0;
            for (std::size_t y = 0; y < rows.size(); ++y) {
                if (rows[y] >= 0 && (y == 0 || rows[y - 1] < 0) && seen++ == n) return static_cast<int>(y);
            }
            return -1;
        };
        EXPECT_EQ(top(line) - top(line - 1), 13) << "line " << line + 1;
    }
    // The last row inside the frame must be free of ink, so the cursor's line ends above it.
    EXPECT_LT(rows.back(), 0) << "the ninth line is cut off at the bottom";
}

// On the stage's virtual desktop the console shows where it was put, as it
// looks, and disappears when hidden while its typing goes on.
TEST(Console, ShowsOnTheStageWhereItIsPlaced)
{
    platform::SimulatedScheduler clock;
    platform::StageDesktop stage(QSize(480, 320));
    {
        // The inner block destroys the display and then the services while the stage and the
        // clock, declared outside, still exist.
        platform::ServicesScope services({.scheduler = &clock, .desktop = &stage});
        TfDisplay display;
        display.Move(200, 150);
        display.Show();
        display.Print("Hello Dave\r\rPress PLAY to start", true);
        clock.RunUntilQuiet(60'000);
        const QImage screen = stage.Compose();
        QDir().mkpath(VANTREL_SCREENSHOT_DIR);
        screen.save(VANTREL_SCREENSHOT_DIR "/stage_console.png");
        const QImage alone = display.Content().grab().toImage().convertToFormat(QImage::Format_RGB32);
        // At (200, 150) the 228 by 125 console reaches to (428, 275), inside the 480 by 320 stage,
        // so the whole picture can be compared pixel by pixel.
        EXPECT_EQ(screen.copy(QRect(QPoint(200, 150), alone.size())), alone);

        // The corner lies outside the console and gives the colour expected where the console was,
        // once it is hidden.
        const QRgb backdrop = screen.pixel(0, 0);
        display.Hide();
        display.Print("Stand by", false);
        clock.RunUntilQuiet(60'000);
        const QImage hidden = stage.Compose();
        for (int y = 150; y < 150 + alone.height(); y += 7) {
            // Every seventh pixel each way is enough to notice a console that is still drawn.
            for (int x = 200; x < 200 + alone.width(); x += 7) ASSERT_EQ(hidden.pixel(x, y), backdrop);
        }
        // The text queued after Hide() was typed in full, although none of it appeared on the
        // stage.
        EXPECT_TRUE(display.VisibleText().endsWith(QStringLiteral("Stand by\u00a4")));
    }
}

} // namespace
