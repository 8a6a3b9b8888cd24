// SPDX-License-Identifier: GPL-2.0-or-later
// Where the settings and the preview file go, and when their folders are made.
#include "core/locations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "commands/document_commands.h"
#include "commands/program_commands.h"
#include "commands/program_state.h"
#include "core/help_documents.h"
#include "core/text_buffer.h"
#include "settings/settings.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Checks how the program picks the paths for its settings and preview, first as pure path
// decisions and then by running commands against real temporary folders. The choice starts from
// whether the help documents lie beside the executable, then from the user's environment. The
// resulting Locations goes into a ProgramState, which StartUp, PreviewCommand and CloseProgram
// work on in that order. After each step the tests look at the disk: which folders exist, which
// are still empty, and what modes they carry. The preview path in the state can change while
// commands run, so the tests read it from there afterwards.
constexpr std::string_view kPage = "x<html><head></head><body>page</body></html>\r\n";

// The directory check comes first because constructing a directory_iterator on a missing path
// throws. A missing folder therefore gives false, not "empty".
bool IsEmptyFolder(const fs::path& dir) {
    return fs::is_directory(dir) && fs::directory_iterator(dir) == fs::directory_iterator();
}

// The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky, so a
// stray special bit also fails a comparison with 0700. A path that can't be read gives 0, which
// matches none of the modes expected here.
unsigned Mode(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777u : 0u;
}

void PutHelpDocuments(const fs::path& dir) {
    for (const auto name : {kAboutDocument, kGuideDocument, kHtmlIntroDocument})
        test::WriteBytes(dir / name, "{\\rtf1 help}");
}

TEST(Locations, TheProgramFolderOrTheUsersFolders) {
    enum class Folder { Own, Copied };  // the help documents beside the executable or not
    struct Row {
        const char* name;
        Folder folder;
        UserEnvironment environment;  // home, config, cache, temp
        // "@" stands for the program folder; empty for none.
        std::string settings, preview, privateTempRoot;
    };
    // Settings and preview are resolved separately. With only "/x/config" set and no home, the
    // settings still get /x/config/Vantorel/vtrl.ini, while the preview has no folder, stays empty
    // and brings in a private temp root. A relative path counts as not set: "x/config" falls back
    // to the home folder, and a relative home falls through to nothing.
    const Row rows[] = {
        {"own folder", Folder::Own, {"/home/u", "", "", ""}, "@/vtrl.ini", "@/mytempfile.htm", ""},
        {"own folder, no HOME", Folder::Own, {}, "@/vtrl.ini", "@/mytempfile.htm", ""},
        {"own folder, XDG set",
         Folder::Own,
         {"/home/u", "/x/config", "/x/cache", "/x/tmp"},
         "@/vtrl.ini",
         "@/mytempfile.htm",
         ""},
        {"installed, HOME",
         Folder::Copied,
         {"/home/u", "", "", ""},
         "/home/u/.config/Vantorel/vtrl.ini",
         "/home/u/.cache/Vantorel/mytempfile.htm",
         ""},
        {"installed, XDG absolute",
         Folder::Copied,
         {"/home/u", "/x/config", "/x/cache", ""},
         "/x/config/Vantorel/vtrl.ini",
         "/x/cache/Vantorel/mytempfile.htm",
         ""},
        {"installed, XDG relative",
         Folder::Copied,
         {"/home/u", "x/config", "x/cache", ""},
         "/home/u/.config/Vantorel/vtrl.ini",
         "/home/u/.cache/Vantorel/mytempfile.htm",
         ""},
        {"installed, XDG without HOME",
         Folder::Copied,
         {"", "/x/config", "/x/cache", ""},
         "/x/config/Vantorel/vtrl.ini",
         "/x/cache/Vantorel/mytempfile.htm",
         ""},
        {"installed, config only without HOME",
         Folder::Copied,
         {"", "/x/config", "", ""},
         "/x/config/Vantorel/vtrl.ini",
         "",
         "/tmp"},
        {"installed, no HOME", Folder::Copied, {}, "", "", "/tmp"},
        {"installed, HOME relative", Folder::Copied, {"home/u", "", "", ""}, "", "", "/tmp"},
        {"installed, HOME relative, XDG relative",
         Folder::Copied,
         {"home/u", "x/config", "x/cache", ""},
         "",
         "",
         "/tmp"},
        {"installed, no HOME, TMPDIR", Folder::Copied, {"", "", "", "/x/tmp"}, "", "", "/x/tmp"},
        {"installed, no HOME, TMPDIR relative",
         Folder::Copied,
         {"", "", "", "x/tmp"},
         "",
         "",
         "/tmp"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        test::TempDir program;
        if (r.folder == Folder::Own) PutHelpDocuments(program.path());
        // Joined as strings because the "/" operator of fs::path would discard the program folder
        // when the right side starts with "/". For a program folder /tmp/abc, "@/vtrl.ini" becomes
        // /tmp/abc/vtrl.ini. An empty string has no "@" and stays an empty path.
        const auto expand = [&](const std::string& s) {
            return s.starts_with('@') ? fs::path(program.path().string() + s.substr(1))
                                      : fs::path(s);
        };
        const Locations l = Locations::ForProgram(program.path(), r.environment);
        EXPECT_EQ(l.programDir, program.path());
        EXPECT_EQ(l.settingsFile, expand(r.settings));
        EXPECT_EQ(l.previewFile, expand(r.preview));
        EXPECT_EQ(l.privateTempRoot, fs::path(r.privateTempRoot));
        // Fatal, since front() on an empty vector is undefined.
        ASSERT_FALSE(l.helpDirs.empty());
        EXPECT_EQ(l.helpDirs.front(), program.path());
    }
}

TEST(Locations, AFolderWithoutAllThreeHelpDocumentsIsNotTheProgramsOwn) {
    const UserEnvironment home{"/home/u", "", "", ""};
    for (const auto missing : {kAboutDocument, kGuideDocument, kHtmlIntroDocument}) {
        SCOPED_TRACE(missing);
        // A name that exists but is a folder must count as missing too, so a bare existence test
        // in HoldsHelpDocuments would fail here.
        for (const bool asFolder : {false, true}) {
            test::TempDir program;
            PutHelpDocuments(program.path());
            fs::remove(program / missing);
            if (asFolder) fs::create_directory(program / missing);
            EXPECT_FALSE(HoldsHelpDocuments(program.path()));
            EXPECT_EQ(Locations::ForProgram(program.path(), home).settingsFile,
                      "/home/u/.config/Vantorel/vtrl.ini");
        }
    }
    test::TempDir program;
    PutHelpDocuments(program.path());
    // The counterpart of the loop: with all three files in place the answer turns true, so the
    // refusals above come from the one missing document.
    EXPECT_TRUE(HoldsHelpDocuments(program.path()));
}

TEST(Locations, ProgramDirKeepsEverythingInTheFolder) {
    test::TempDir program;
    // No help documents are put here and no environment is passed: this way of building Locations
    // depends on neither.
    const Locations l = Locations::ForProgramDir(program.path());
    EXPECT_EQ(l.settingsFile, program / "vtrl.ini");
    EXPECT_EQ(l.previewFile, program / "mytempfile.htm");
    EXPECT_TRUE(l.privateTempRoot.empty());
}

TEST(Locations, TheHelpDocumentsAreLookedUpBesideTheProgramThenInTheDataFolderOfItsPrefix) {
    for (const char* prefix : {"/usr", "/opt/vantorel", "/tmp/x y"}) {
        SCOPED_TRACE(prefix);
        const fs::path bin = fs::path(prefix) / "bin";
        const Locations l = Locations::ForProgramDir(bin);
        // Comparing whole vectors fixes the order as well as the content: for /usr the list is
        // /usr/bin, then /usr/share/vantorel. These folders need not exist, as only paths are
        // compared.
        const std::vector<fs::path> want{bin, fs::path(prefix) / "share" / "vantorel"};
        EXPECT_EQ(l.helpDirs, want);
    }
}

TEST(Locations, EnsureParentFolderMakesTheMissingFolders) {
    test::TempDir dir;
    EXPECT_TRUE(EnsureParentFolder(dir / "a" / "b" / "c" / "file"));
    // Each level made on the way is checked, not just the last, because an open parent would show
    // the names inside it.
    for (const auto* sub : {"a", "a/b", "a/b/c"}) EXPECT_EQ(Mode(dir / sub), 0700u) << sub;
    EXPECT_FALSE(fs::exists(dir / "a" / "b" / "c" / "file"));
    EXPECT_TRUE(EnsureParentFolder(dir / "a" / "file"));  // already there
    test::WriteBytes(dir / "plain", "x");
    // A plain file stands where a folder is needed, so nothing can be made below it. The failure
    // comes back as false, not as an exception.
    EXPECT_FALSE(EnsureParentFolder(dir / "plain" / "sub" / "file"));
    EXPECT_FALSE(fs::exists(dir / "plain" / "sub"));
}

// The order of the members matters. They are initialised as declared, and state needs the folder,
// the editor and the ui to exist already.
struct Program {
    test::TempDir program;  // a folder without help documents: an installed program
    TextBuffer editor;
    test::FakeUi ui;
    ProgramState state;

    explicit Program(UserEnvironment environment)
        : state(editor, ui, Locations::ForProgram(program.path(), environment)) {}
};

TEST(Locations, StartUpCreatesNothingAndTheFoldersComeWithTheirFiles) {
    test::TempDir home;
    Program p({home.path().string(), "", "", ""});
    const fs::path config = home / ".config" / "Vantorel";
    const fs::path cache = home / ".cache" / "Vantorel";
    // Reading the settings, none yet, makes no folder.
    StartUp(p.state);
    EXPECT_TRUE(IsEmptyFolder(home.path()));
    EXPECT_EQ(p.state.settings.fontsize, DefaultSettings().fontsize);

    p.editor.setText(kPage);
    PreviewCommand(p.state);
    EXPECT_EQ(test::ReadBytes(cache / "mytempfile.htm"), kPage);
    EXPECT_EQ(Mode(cache), 0700u);
    // The preview makes only the cache folder; the config folder has to wait until the settings
    // are written.
    EXPECT_FALSE(fs::exists(home / ".config"));

    p.state.settings.fontsize = "13";
    // Closing does two things checked below: it removes the preview file and writes the settings.
    // An empty optional means there was no error message.
    EXPECT_EQ(CloseProgram(p.state), std::nullopt);
    EXPECT_FALSE(fs::exists(cache / "mytempfile.htm"));
    EXPECT_EQ(Mode(config), 0700u);
    EXPECT_EQ(LoadSettings(config / "vtrl.ini").fontsize, "13");
    EXPECT_TRUE(IsEmptyFolder(p.program.path()));

    // The next start reads what the close wrote.
    Program again({home.path().string(), "", "", ""});
    StartUp(again.state);
    EXPECT_EQ(again.state.settings.fontsize, "13");
}

TEST(Locations, WithoutAUserFolderThePreviewIsPrivateAndTheSettingsAreNotSaved) {
    test::TempDir temp;
    Program p({"", "", "", temp.path().string()});
    StartUp(p.state);
    EXPECT_EQ(p.state.settings.fontsize, DefaultSettings().fontsize);
    EXPECT_TRUE(IsEmptyFolder(temp.path()));  // made only when first needed

    p.editor.setText(kPage);
    PreviewCommand(p.state);
    // Read only after the command, because without a user folder the path starts out empty and is
    // filled in when the private folder is made.
    const fs::path preview = p.state.locations.previewFile;
    ASSERT_FALSE(preview.empty());
    const fs::path folder = preview.parent_path();
    EXPECT_EQ(folder.parent_path(), temp.path());
    EXPECT_TRUE(folder.filename().string().starts_with("vantorel-"));
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(preview.filename(), "mytempfile.htm");
    EXPECT_EQ(test::ReadBytes(preview), kPage);

    // A second preview uses the same folder.
    p.editor.setText(std::string(kPage) + "more");
    PreviewCommand(p.state);
    EXPECT_EQ(p.state.locations.previewFile, preview);
    EXPECT_EQ(test::ReadBytes(preview), std::string(kPage) + "more");
    EXPECT_EQ(p.ui.opened, (std::vector<fs::path>{preview, preview}));
    // Counts the entries under the temp root; a second private folder would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);

    // With no path for the settings the close reports the failed write, yet it must still clear
    // away the preview and its folder.
    EXPECT_EQ(CloseProgram(p.state),
              std::optional<std::string>("Не удалось записать файл vtrl.ini"));
    EXPECT_TRUE(IsEmptyFolder(temp.path()));  // the folder went with its file
    EXPECT_TRUE(IsEmptyFolder(p.program.path()));
}

// The files that hold the user's own work are the user's alone, whatever the umask lets
// others read: the preview of the document, the unsaved document kept for recovery and the
// settings file, which once there keeps the mode its user gives it. In the program's folder
// as in the user's folders of an installed program.
TEST(Locations, TheUsersOwnFilesAreMadeForTheUserAlone) {
    // The umask belongs to the whole process, so the destructor restores it even when an ASSERT
    // leaves the test early. Under 022 a file created with 0666 would end up as 0644, so finding
    // 0600 shows that the program asks for the narrower mode itself.
    struct Umask {
        mode_t old;
        explicit Umask(mode_t mask) : old(::umask(mask)) {}
        ~Umask() { ::umask(old); }
    } const umask(022);
    for (const bool installed : {false, true}) {
        test::TempDir program, home;
        TextBuffer editor;
        test::FakeUi ui;
        ProgramState state(
            editor, ui,
            installed ? Locations::ForProgram(program.path(), {home.path().string(), "", "", ""})
                      : Locations::ForProgramDir(program.path()));
        const fs::path settings = state.locations.settingsFile;
        // Makes sure that the two passes really cover different places before any mode is
        // compared.
        ASSERT_EQ(settings.parent_path() == program.path(), !installed);
        StartUp(state);

        editor.setText(kPage);
        PreviewCommand(state);
        EXPECT_EQ(test::ReadBytes(state.locations.previewFile), kPage) << installed;
        EXPECT_EQ(Mode(state.locations.previewFile), 0600u) << installed;

        state.documentChanged = true;
        ASSERT_EQ(WriteRecoveryFile(state), std::nullopt) << installed;
        EXPECT_EQ(test::ReadBytes(state.recoveryWritten), kPage) << installed;
        EXPECT_EQ(Mode(state.recoveryWritten), 0600u) << installed;

        ASSERT_EQ(CloseProgram(state), std::nullopt) << installed;
        EXPECT_EQ(Mode(settings), 0600u) << installed;
        ASSERT_EQ(::chmod(settings.c_str(), 0644), 0);
        // A changed value proves that the second close really wrote the file. Without it, the 0644
        // check could pass on a file that was never touched.
        state.settings.fontsize = "13";
        ASSERT_EQ(CloseProgram(state), std::nullopt) << installed;
        EXPECT_EQ(LoadSettings(settings).fontsize, "13") << installed;
        EXPECT_EQ(Mode(settings), 0644u) << installed;
    }
}

TEST(Locations, APrivatePreviewFolderRemovedMeanwhileIsMadeAgain) {
    test::TempDir temp;
    Program p({"", "", "", temp.path().string()});
    p.editor.setText(kPage);
    PreviewCommand(p.state);
    const fs::path first = p.state.locations.previewFile;
    // The state still holds the path of the deleted folder, so the next preview must notice the
    // loss instead of reusing the path.
    fs::remove_all(first.parent_path());
    PreviewCommand(p.state);
    // Uses the path now in the state, not first, because the new folder may have another name.
    EXPECT_EQ(test::ReadBytes(p.state.locations.previewFile), kPage);
    EXPECT_EQ(Mode(p.state.locations.previewFile.parent_path()), 0700u);
    CloseProgram(p.state);
    EXPECT_TRUE(IsEmptyFolder(temp.path()));
}

}  // namespace
}  // namespace vantorel
