/*
 * Drives SettingsEdits through saving, closing, the close query and a change of data.ini by
 * another program, and checks what becomes of the model, the file and the view. A table gives the
 * starting state, the action, the answer to the prompt and the expected outcome. For each row a
 * new EditsScene writes and loads its own data.ini, is brought into the state and then runs the
 * action. The recording view turns the calls it gets into one string, so their order is checked
 * along with their presence.
 */
#include "desktop/settings_edits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings/ini_file.h"
#include "settings/settings_store.h"
#include "support/temp_dir.h"

namespace ferrybox::test {
namespace {

using Answer = SettingsEditView::Answer;

// Three different recipients, so the address found in the model or the file tells whose value won:
// the one first loaded, the one typed here or the other program's.
constexpr char kSaved[] = "saved@example.org";
constexpr char kEdit[] = "edit@example.org";
constexpr char kElsewhere[] = "elsewhere@example.org";
// What the file's recipient reads as when the file cannot be read at all.
constexpr char kUnreadable[] = "-";

// Stands in for the window: it answers the close prompt as told and writes down, a word each,
// what it was asked to do.
class RecordingView final : public SettingsEditView {
public:
    Answer answer = Answer::Keep;
    // Stays empty when nothing was asked of the view, which the rows expecting "" rely on.
    std::string calls;

    Answer askSaveChanges() override {
        record("ask");
        return answer;
    }
    void showError(const SettingsError&) override { record("error"); }
    void showModel() override { record("show"); }
    void settingsApplied() override { record("timers"); }
    void settingsSaved() override { record("saved"); }
    void followDeliveryType() override { record("type"); }
    void hideWindow() override { record("hide"); }

private:
    // The space goes before each word but the first: "ask" and then "show" give "ask show". The
    // tests compare the whole string, so a stray space would fail them.
    void record(const char* call) { calls += calls.empty() ? call : std::string(" ") + call; }
};

// Where the window and data.ini stand when the action comes.
enum class Before {
    Clean,
    Edited,
    // Edited, and another program saved the same value meanwhile.
    EditedAndSavedAlikeElsewhere,
    // Edited, and another program saved another recipient, not yet seen here.
    EditedWhileSavedElsewhere,
    // Edited while another program's save was seen here.
    EditedThenSavedElsewhere,
    // As above, then the edit changed back.
    UndoneAfterSaveElsewhere,
    // Edited while data.ini was broken elsewhere and that was seen, then changed back.
    UndoneAfterBrokenFile,
    // Edited, and data.ini became something that cannot be replaced.
    EditedFileUnwritable,
    // Edited, and data.ini got an interval that is no number.
    EditedFileBroken,
    // Another program saved another recipient, not yet seen here.
    SavedElsewhere,
    // No edit here, and data.ini got an interval that is no number, not yet seen here.
    BrokenElsewhere,
};

enum class Action { Save, Close, CloseQuery, OutsideChange };

struct EditCase {
    const char* name;
    Before before;
    Action action;
    Answer answer;
    // The view's calls in order, from the action alone; those made while arranging are not in it.
    const char* calls;
    bool result;  // Save and the close query; Close answers nothing
    const char* modelRecipient;
    const char* fileRecipient;
    // What hasOwnEdits() says after the action. It is not the same as whether closing asks: an
    // edit that the file already holds is closed without a prompt and still counts as an edit.
    bool editedAfter;
};

// data.ini holds kSaved as the recipient, and the window shows the file as loaded.
LiveSettings savedAndLoaded(const SettingsStore& store) {
    // The model is returned as read back from the file, so it holds the values as the store loads
    // them. EXPECT is used because a failing ASSERT returns without a value, which this function
    // cannot do.
    LiveSettings model;
    model.emailTo = kSaved;
    EXPECT_TRUE(store.Save(model));
    EXPECT_TRUE(store.LoadSettings(model));
    return model;
}

class EditsScene {
public:
    // Expects a new scene and is called once per row from outside; the longer states call it again
    // for the state they build on. UndoneAfterSaveElsewhere, for example, sets the model to kEdit,
    // saves kElsewhere to the file, reports that change and then puts kSaved back, so model and
    // file end up different with no edit left.
    void arrange(Before before) {
        switch (before) {
            case Before::Clean:
                break;
            case Before::Edited:
                m_model.emailTo = kEdit;
                break;
            case Before::EditedAndSavedAlikeElsewhere:
                m_model.emailTo = kEdit;
                saveElsewhere(kEdit);
                break;
            case Before::EditedWhileSavedElsewhere:
                m_model.emailTo = kEdit;
                saveElsewhere(kElsewhere);
                break;
            case Before::EditedThenSavedElsewhere:
                arrange(Before::EditedWhileSavedElsewhere);
                // Reported only after the edit is in place: without an edit the other program's
                // recipient would be taken into the model at once.
                m_edits.fileChangedOutside();
                break;
            case Before::UndoneAfterSaveElsewhere:
                arrange(Before::EditedThenSavedElsewhere);
                m_model.emailTo = kSaved;
                break;
            case Before::UndoneAfterBrokenFile:
                arrange(Before::EditedFileBroken);
                m_edits.fileChangedOutside();
                m_model.emailTo = kSaved;
                break;
            case Before::EditedFileUnwritable:
                m_model.emailTo = kEdit;
                // The file has to go first, since a directory cannot be created under a name that
                // a file holds. With a directory there, saving fails and the recipient reads as
                // kUnreadable.
                std::filesystem::remove(file());
                std::filesystem::create_directory(file());
                break;
            case Before::EditedFileBroken:
                m_model.emailTo = kEdit;
                breakFile();
                break;
            case Before::SavedElsewhere:
                saveElsewhere(kElsewhere);
                break;
            case Before::BrokenElsewhere:
                breakFile();
                break;
        }
        // Reporting an outside change while arranging can reach the view too; those calls are not
        // part of the action.
        m_view.calls.clear();
    }

    // The action's answer: what Save and the close query return; true for the others.
    bool act(Action action, Answer answer) {
        // Set before the action, because the prompt is answered in the middle of close() or
        // closeQuery().
        m_view.answer = answer;
        switch (action) {
            case Action::Save:
                return m_edits.save();
            case Action::Close:
                m_edits.close();
                return true;
            case Action::CloseQuery:
                return m_edits.closeQuery();
            case Action::OutsideChange:
                m_edits.fileChangedOutside();
                return true;
        }
        return false;
    }

    // Reads the one key straight from disk rather than through the store, which refuses the whole
    // file when the interval is broken. That is why the broken rows still expect kSaved here.
    std::string fileRecipient() const {
        return IniFile(file()).readString("SMTP", "TO", kUnreadable);
    }

    // The order of these members matters, as they are built from top to bottom: the folder, the
    // store in it, the model that writes and loads the file, and last m_edits, which needs the
    // model already loaded. The folder is destroyed last.
    TempDir m_dir;
    SettingsStore m_store{m_dir / "data.ini"};
    LiveSettings m_model = savedAndLoaded(m_store);
    RecordingView m_view;
    SettingsEdits m_edits{m_model, m_store, m_view};

private:
    std::filesystem::path file() const { return m_dir / "data.ini"; }

    // Loads first, so that only the recipient differs from what the file held.
    void saveElsewhere(const std::string& recipient) {
        LiveSettings other;
        ASSERT_TRUE(m_store.LoadSettings(other));
        other.emailTo = recipient;
        ASSERT_TRUE(m_store.Save(other));
    }

    // Spoils the interval and leaves the recipient readable. It needs the saved file to contain
    // IntervalCheck=15, a value this test never sets itself; if that changes, the assertion prints
    // the file's text.
    void breakFile() {
        std::string text = readFile(file());
        const std::string interval = "IntervalCheck=15";
        auto at = text.find(interval);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, interval.size(), "IntervalCheck=abc");
        writeFile(file(), text);
    }
};

TEST(SettingsEdits, SaveCloseAndAnOutsideChangeFollowTheEditsAndTheFile) {
    const EditCase cases[] = {
        {"Save writes the edit", Before::Edited, Action::Save, Answer::Keep, "show timers saved",
         true, kEdit, kEdit, false},
        {"a refused Save keeps the edit as an edit", Before::EditedFileUnwritable, Action::Save,
         Answer::Keep, "show error", false, kEdit, kUnreadable, true},

        {"Close without edits hides at once", Before::Clean, Action::Close, Answer::Keep, "hide",
         true, kSaved, kSaved, false},
        {"Close asks nothing about an edit the file holds already",
         Before::EditedAndSavedAlikeElsewhere, Action::Close, Answer::Keep, "hide", true, kEdit,
         kEdit, true},
        {"Close, Yes saves and hides", Before::Edited, Action::Close, Answer::Save,
         "ask show timers saved hide", true, kEdit, kEdit, false},
        {"Close, Yes with a refused save stays open", Before::EditedFileUnwritable, Action::Close,
         Answer::Save, "ask show error", true, kEdit, kUnreadable, true},
        {"Close, No reloads, follows the type and hides", Before::Edited, Action::Close,
         Answer::Discard, "ask show timers type hide", true, kSaved, kSaved, false},
        {"Close, No with a broken file stays open", Before::EditedFileBroken, Action::Close,
         Answer::Discard, "ask show error", true, kEdit, kSaved, false},
        {"Close, Cancel keeps the window and the edit", Before::Edited, Action::Close, Answer::Keep,
         "ask", true, kEdit, kSaved, true},
        {"Close, No after a save elsewhere takes that save", Before::EditedThenSavedElsewhere,
         Action::Close, Answer::Discard, "ask show timers type hide", true, kElsewhere, kElsewhere,
         false},
        {"Close after an edit undone takes the save made elsewhere meanwhile",
         Before::UndoneAfterSaveElsewhere, Action::Close, Answer::Keep, "show timers hide", true,
         kElsewhere, kElsewhere, false},
        {"Close after an edit undone stays open when the file is broken",
         Before::UndoneAfterBrokenFile, Action::Close, Answer::Keep, "show error", true, kSaved,
         kSaved, false},

        {"the end of the program asks nothing without edits", Before::Clean, Action::CloseQuery,
         Answer::Keep, "", true, kSaved, kSaved, false},
        {"the end asks nothing about an edit the file holds already",
         Before::EditedAndSavedAlikeElsewhere, Action::CloseQuery, Answer::Keep, "", true, kEdit,
         kEdit, true},
        {"the end, Yes saves", Before::Edited, Action::CloseQuery, Answer::Save,
         "ask show timers saved", true, kEdit, kEdit, false},
        {"the end, Yes with a refused save is refused", Before::EditedFileUnwritable,
         Action::CloseQuery, Answer::Save, "ask show error", false, kEdit, kUnreadable, true},
        {"the end, No reloads", Before::Edited, Action::CloseQuery, Answer::Discard,
         "ask show timers type", true, kSaved, kSaved, false},
        {"the end, No with a broken file is refused", Before::EditedFileBroken, Action::CloseQuery,
         Answer::Discard, "ask show error", false, kEdit, kSaved, false},
        {"the end, Cancel is refused", Before::Edited, Action::CloseQuery, Answer::Keep, "ask",
         false, kEdit, kSaved, true},

        {"a save elsewhere is taken at once without edits", Before::SavedElsewhere,
         Action::OutsideChange, Answer::Keep, "show timers type", true, kElsewhere, kElsewhere,
         false},
        {"a save elsewhere leaves the edits alone", Before::EditedWhileSavedElsewhere,
         Action::OutsideChange, Answer::Keep, "", true, kEdit, kElsewhere, true},
        {"a file broken elsewhere is shown as an error", Before::BrokenElsewhere,
         Action::OutsideChange, Answer::Keep, "show error", true, kSaved, kSaved, false},
    };
    // A new scene per row keeps the rows independent, and EXPECT lets the remaining checks and
    // rows run after a failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditsScene scene;
        scene.arrange(c.before);
        EXPECT_EQ(scene.act(c.action, c.answer), c.result);
        EXPECT_EQ(scene.m_view.calls, c.calls);
        EXPECT_EQ(scene.m_model.emailTo, c.modelRecipient);
        EXPECT_EQ(scene.fileRecipient(), c.fileRecipient);
        EXPECT_EQ(scene.m_edits.hasOwnEdits(), c.editedAfter);
    }
}

TEST(SettingsEdits, TheShortcutBoxesAloneAreNoEdit) {
    EditsScene scene;
    // Flipped rather than set, so both differ from the loaded values whatever those are.
    scene.m_model.startWithSystem = !scene.m_model.startWithSystem;
    scene.m_model.desktopShortcut = !scene.m_model.desktopShortcut;
    EXPECT_FALSE(scene.m_edits.hasOwnEdits());
    scene.m_edits.close();
    // Neither "ask" nor "show": the window closes without a prompt and without reloading the
    // model.
    EXPECT_EQ(scene.m_view.calls, "hide");
}

}  // namespace
}  // namespace ferrybox::test
