// SPDX-License-Identifier: GPL-3.0-or-later
// Grid files at the edges of what a path can be, loaded and saved through
// the whole program on the stage: a folder, a pipe, an endless device, a
// huge file, a file or folder the user may not touch, a full disk. Each must
// end in the console's line (and, for what cannot be read at all, the
// message box), never in a crash or a hang, and a failed save must leave the
// file that was there as it was.
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <memory>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "console/display.h"
#include "stage_kit.h"
#include "windows/command_buttons.h"
#include "windows/door.h"
#include "windows/forms.h"
#include "windows/main_form.h"
#include "windows/program.h"

namespace {

const char* const Puzzle[9] = {"530070000", "600195000", "098000060", "800060003", "400803001",
                               "700020006", "060000280", "000419005", "000080079"};

std::string GridText(const char* const (&rows)[9], const char* end = "\r\n")
{
    std::string text;
    for (const char* row : rows) text += std::string(row) + end;
    return text;
}

std::string PuzzleDigits()
{
    std::string all;
    for (const char* row : Puzzle) all += row;
    return all;
}

const std::string NoDigits(81, '0');

// Acts as an ordinary user while it lives. Root reads and writes past every
// permission bit, so a root process takes nobody's ids and no groups; the
// saved id stays root so that it can come back.
class AsOrdinaryUser {
public:
    AsOrdinaryUser()
    {
        if (geteuid() != 0) {
            ok_ = true;
            return;
        }
        groups_.resize(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
        if (getgroups(static_cast<int>(groups_.size()), groups_.data()) < 0) return;
        switched_ = true;
        ok_ = setgroups(0, nullptr) == 0 && setresgid(Nobody, Nobody, 0) == 0 && setresuid(Nobody, Nobody, 0) == 0;
    }
    ~AsOrdinaryUser()
    {
        if (!switched_) return;
        [[maybe_unused]] const bool back =
            setresuid(0, 0, 0) == 0 && setresgid(0, 0, 0) == 0 && setgroups(groups_.size(), groups_.data()) == 0;
    }
    bool ok() const { return ok_; }

private:
    static constexpr uid_t Nobody = 65534;
    std::vector<gid_t> groups_;
    bool switched_ = false;
    bool ok_ = false;
};

// A tmpfs of a few pages mounted over `folder` for as long as it lives, or
// nothing when this process may not mount.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& folder) : folder_(folder)
    {
        mounted_ = mount("vantrel-full", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=32k,mode=0777") == 0;
    }
    ~SmallDisk()
    {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

    // Writes `name` until the disk refuses more; true when it did refuse.
    bool Fill(const std::string& name) const
    {
        const int fd = open((folder_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const std::string block(512, 'x');
        bool full = false;
        for (int i = 0; i < 1024 && !full; ++i) {
            full = write(fd, block.data(), block.size()) < 0 && errno == ENOSPC;
        }
        close(fd);
        return full;
    }

private:
    std::string folder_;
    bool mounted_ = false;
};

} // namespace

class FileEdges : public ProgramStage {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Ordinary users must reach what the tests make here.
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        Settle(20000);
        ClickPlay(); // PLAY: the door opens and the controls light up
        Settle(30000);
        ASSERT_TRUE(fDoor->Opened);
        ASSERT_TRUE(std::all_of(fCommandButtons->Buttons().begin(), fCommandButtons->Buttons().end(),
                                [](const auto& b) { return b->Enabled(); }));
    }
    void TearDown() override { EXPECT_FALSE(Contains("report:")) << transcript.str(); }

    void Load(const std::string& path)
    {
        Run("open-file " + path);
        Click(StageKit::Load);
        Settle();
    }
    void Save(const std::string& path)
    {
        Run("save-file " + path);
        Click(StageKit::Save);
        Settle();
    }
    // Loads the puzzle, so that what comes next has something to empty or save.
    void LoadPuzzle()
    {
        Load(Write("puzzle.txt", GridText(Puzzle)));
        ASSERT_EQ(console_.Lines().back(), "puzzle.txt loaded");
        ASSERT_EQ(GridTexts(), PuzzleDigits());
    }

    std::string Path(const std::string& name) const
    {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string Write(const std::string& name, const std::string& text) const
    {
        QFile file(QString::fromStdString(Path(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name;
        file.write(text.data(), static_cast<qint64>(text.size()));
        return Path(name);
    }
    static std::string Read(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly)) return "(unreadable)";
        return file.readAll().toStdString();
    }
    static QStringList Listing(const std::string& folder)
    {
        return QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // A sparse file of `size` bytes that begins with `head`.
    std::string Sparse(const std::string& name, const std::string& head, off_t size) const
    {
        const std::string path = Write(name, head);
        EXPECT_EQ(truncate(path.c_str(), size), 0) << name;
        return path;
    }

    // Loads `path` over the puzzle and checks the refusal: the console's
    // three lines, everything empty, and the message box when `reason` is
    // given (the system's words for why the file cannot be read).
    void ExpectRefused(const std::string& path, const std::string& name, const std::string& reason)
    {
        const int messages = Count("message:");
        const std::size_t from = console_.Lines().size();
        Load(path);
        const std::vector<std::string> said = ConsoleLinesSince(from);
        ASSERT_EQ(said.size(), 4u);
        EXPECT_EQ(said[0], "New grid");
        EXPECT_EQ(said[1], "Error: " + name + " is not a valid file");
        EXPECT_EQ(said[2].rfind("Reason: ", 0), 0u) << said[2];
        if (!reason.empty()) {
            EXPECT_EQ(said[2], "Reason: " + reason);
        }
        EXPECT_EQ(said[3], "New grid");
        EXPECT_EQ(GridTexts(), NoDigits);
        EXPECT_EQ(ModelCells(), NoDigits);
        if (reason.empty()) {
            EXPECT_EQ(Count("message:"), messages) << "no message box for a file that was read";
        } else {
            EXPECT_EQ(Count("message:"), messages + 1);
            EXPECT_EQ(Count(reason + "."), 1) << transcript.str();
        }
    }

    // Saves the puzzle to `path` where that must fail: the console says so,
    // no message box, the grid stays, and `folder` holds what it held, each
    // file as it was (no half-written file, no leftover beside it).
    void ExpectSaveFails(const std::string& path, const std::string& name, const std::string& folder)
    {
        const QStringList before = Listing(folder);
        std::vector<std::string> contents;
        for (const QString& entry : before) contents.push_back(Read(folder + "/" + entry.toStdString()));
        const int messages = Count("message:");
        const std::size_t from = console_.Lines().size();
        Save(path);
        const std::vector<std::string> said = ConsoleLinesSince(from);
        ASSERT_EQ(said.size(), 2u);
        EXPECT_EQ(said[0], "Error while saving " + name);
        EXPECT_EQ(said[1].rfind("Reason: ", 0), 0u) << said[1];
        EXPECT_EQ(Count("message:"), messages);
        EXPECT_EQ(GridTexts(), PuzzleDigits());
        EXPECT_EQ(Listing(folder), before);
        for (int i = 0; i < before.size(); ++i) {
            EXPECT_EQ(Read(folder + "/" + before[i].toStdString()), contents[static_cast<std::size_t>(i)])
                << before[i].toStdString();
        }
    }

    QTemporaryDir dir_;
};

TEST_F(FileEdges, LoadRefusesWhatIsNoGridWithoutReadingItWhole)
{
    struct Case {
        const char* what;
        std::function<std::string()> make; // the path
        std::string name;                  // as the console shows it
        std::string reason;                // of the message box; empty: none
    };
    const std::vector<Case> cases = {
        {"a folder",
         [&] {
             QDir(dir_.path()).mkdir("folder");
             return Path("folder");
         },
         "folder", "Is a directory"},
        {"a missing file", [&] { return Path("missing.txt"); }, "missing.txt", "No such file or directory"},
        {"a pipe nobody writes to",
         [&] {
             mkfifo(Path("pipe").c_str(), 0644);
             return Path("pipe");
         },
         "pipe", ""},
        {"an endless device", [] { return std::string("/dev/zero"); }, "zero", ""},
        {"1 GB of NULs", [&] { return Sparse("huge.txt", "", off_t{1} << 30); }, "huge.txt", ""},
        {"1 GB beginning with ten grid lines",
         [&] { return Sparse("ten.txt", GridText(Puzzle) + "000000000\r\n", off_t{1} << 30); }, "ten.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadPuzzle();
        ExpectRefused(c.make(), c.name, c.reason);
    }
}

TEST_F(FileEdges, LoadTakesAGridFromAPipeOrTheStartOfAHugeFile)
{
    // A pipe whose writer gives a grid and goes: read as far as it gives.
    const std::string pipe = Path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    std::thread writer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int fd = -1;
        while ((fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (fd < 0) return;
        const std::string text = GridText(Puzzle);
        [[maybe_unused]] const ssize_t written = write(fd, text.data(), text.size());
        close(fd);
    });
    std::size_t from = console_.Lines().size();
    Load(pipe);
    writer.join();
    EXPECT_EQ(ConsoleLinesSince(from), (std::vector<std::string>{"New grid", "pipe loaded"}));
    EXPECT_EQ(GridTexts(), PuzzleDigits());

    // A NUL ends the text: a 1 GB file whose grid is followed by NULs.
    from = console_.Lines().size();
    Load(Sparse("huge.txt", GridText(Puzzle, "\n"), off_t{1} << 30));
    EXPECT_EQ(ConsoleLinesSince(from), (std::vector<std::string>{"New grid", "huge.txt loaded"}));
    EXPECT_EQ(GridTexts(), PuzzleDigits());
    EXPECT_EQ(ModelCells(), PuzzleDigits());
}

TEST_F(FileEdges, LoadRefusesAnUnreadableFileWithTheSystemsReason)
{
    const std::string path = Write("secret.txt", GridText(Puzzle));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    LoadPuzzle();
    AsOrdinaryUser user;
    if (!user.ok()) GTEST_SKIP() << "cannot act as an ordinary user here";
    ExpectRefused(path, "secret.txt", "Permission denied");
}

TEST_F(FileEdges, SaveFailsCleanlyWhereNothingCanBeWritten)
{
    LoadPuzzle();
    const std::string earlier = GridText(Puzzle, "\n"); // differs from what Save writes

    // Into a folder that does not exist: nothing is made.
    ExpectSaveFails(Path("missing/grid.txt"), "grid.txt", dir_.path().toStdString());
    EXPECT_FALSE(QDir(QString::fromStdString(Path("missing"))).exists());

    // Onto a folder's name: the folder stays a folder, its file untouched.
    QDir(dir_.path()).mkdir("folder");
    Write("folder/inside.txt", earlier);
    ExpectSaveFails(Path("folder"), "folder", Path("folder"));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Path("folder"))).isDir());

    // Where permissions forbid it.
    QDir(dir_.path()).mkdir("readonly");
    const std::string in_readonly = Write("readonly/grid.txt", earlier);
    ASSERT_EQ(chmod(Path("readonly").c_str(), 0555), 0);
    QDir(dir_.path()).mkdir("open");
    ASSERT_EQ(chmod(Path("open").c_str(), 0777), 0);
    const std::string readonly_file = Write("open/grid.txt", earlier);
    ASSERT_EQ(chmod(readonly_file.c_str(), 0444), 0);
    const std::string writable_in_readonly = Write("readonly/writable.txt", earlier);
    ASSERT_EQ(chmod(writable_in_readonly.c_str(), 0666), 0);
    {
        AsOrdinaryUser user;
        if (!user.ok()) GTEST_SKIP() << "cannot act as an ordinary user here";
        {
            SCOPED_TRACE("over a file in a read-only folder");
            ExpectSaveFails(in_readonly, "grid.txt", Path("readonly"));
        }
        {
            SCOPED_TRACE("over a read-only file");
            ExpectSaveFails(readonly_file, "grid.txt", Path("open"));
        }
        {
            SCOPED_TRACE("over a writable file in a read-only folder: written in place");
            const std::size_t from = console_.Lines().size();
            Save(writable_in_readonly);
            EXPECT_EQ(ConsoleLinesSince(from), std::vector<std::string>{"writable.txt saved"});
            EXPECT_EQ(Read(writable_in_readonly), GridText(Puzzle));
            EXPECT_EQ(QDir(QString::fromStdString(Path("readonly"))).entryList(QDir::Files).size(), 2);
        }
    }

    // And where it may, it still saves.
    const std::size_t from = console_.Lines().size();
    Save(Path("saved.txt"));
    EXPECT_EQ(ConsoleLinesSince(from), std::vector<std::string>{"saved.txt saved"});
    EXPECT_EQ(Read(Path("saved.txt")), GridText(Puzzle));
}

TEST_F(FileEdges, SaveFailsCleanlyOnAFullDisk)
{
    QDir(dir_.path()).mkdir("disk");
    SmallDisk disk(Path("disk"));
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    const std::string earlier = GridText(Puzzle, "\n");
    const std::string path = Write("disk/grid.txt", earlier);
    ASSERT_TRUE(disk.Fill("filler"));
    LoadPuzzle();
    ExpectSaveFails(path, "grid.txt", Path("disk"));

    // Room again: the same save goes through.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(Path("disk/filler"))));
    const std::size_t from = console_.Lines().size();
    Save(path);
    EXPECT_EQ(ConsoleLinesSince(from), std::vector<std::string>{"grid.txt saved"});
    EXPECT_EQ(Read(path), GridText(Puzzle));
}
