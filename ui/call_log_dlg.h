#pragma once
// CCallLogDlg: the call log window. Shows the user's call log file as an eight-column list,
// lets the user delete records and reload the file, and saves the list back on Exit.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/client_settings.h"
#include "records/call_log_list.h"
#include "skin/widgets/skin_dialog.h"

namespace orvane::skin {
class CSkinListCtrl;
}

namespace orvane::ui {

class CCallLogDlg final : public skin::CSkinDialog {
  public:
    static constexpr int kDialogTemplate = 221;
    static constexpr int kListControlId = 1060;
    static constexpr int kRepaintTimer = 10001;
    static constexpr int kRepaintIntervalMs = 500;
    static constexpr int kColumnPadding = 15;
    static constexpr const char* kSkinFileName = "calllog_skin.ini";

    // Skin buttons.
    enum Button : int {
        kButtonSaveAndClose = 1,
        kButtonDeleteAll = 2,
        kButtonDeleteOne = 3,
        kButtonCloseWithoutSaving = 4,
        kButtonRefresh = 5,
        kButtonMinimize = 6,
    };

    struct Config {
        std::filesystem::path dataDir;  // where the call log files are
        std::string languageFileName;
    };

    // `settings` (the main window's) gives the user ID and the column layout; it must outlive
    // the dialog. The caller sets the skin folder and container, then calls InitSkin and show.
    CCallLogDlg(skin::CSkinDialog* main_window, const app::ClientSettings& settings, Config config,
                QWidget* parent = nullptr);
    ~CCallLogDlg() override;

    // The window was closed (by its buttons or the window system): the main window creates a
    // new one next time.
    bool IsClosed() const { return closed_; }

    skin::CSkinListCtrl* List() const { return list_.get(); }
    // Null until the skin placed the list.
    const records::CallLogList* Records() const { return records_ ? &*records_ : nullptr; }
    const records::CallLogColumns& Columns() const { return columns_; }

    std::string GetLanguageFileName() const override { return config_.languageFileName; }
    void OnControlsInfo(int number, std::string a, std::string b, std::string c, std::string e,
                        std::string d, std::string f, skin::SkinRect rect, std::string g,
                        std::string h) override;
    void OnSkinButton(int number, int left, int bottom) override;
    int OnTimerHook(int id) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void CreateColumns();
    void LoadFile();
    // Widens the column to the text's width plus padding when that exceeds the widest so far.
    void WidenColumn(int column, const QString& text);
    void WidenColumn(int column, int text_width);
    void DeleteFirstSelectedRow();
    void Close();

    const app::ClientSettings& settings_;
    const Config config_;
    records::CallLogColumns columns_;
    std::optional<records::CallLogList> records_;
    std::unique_ptr<skin::CSkinListCtrl> list_;
    // The widest text seen per column, padding included.
    std::array<int, records::kCallLogFieldCount> widest_{};
    bool closed_ = false;
};

}  // namespace orvane::ui
