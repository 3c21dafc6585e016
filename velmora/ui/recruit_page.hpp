#pragma once
// The recruitment page (tsVelmPage7): the five processing lines with their
// check marks, the dictionary's bar on line 1, and Done. The core's
// recruitPlayer drives it step by step (RecruitObserver); the page only
// draws what each step reports, and paints it while the steps run at most
// once a frame of the screen, since nothing else is processed meanwhile.

#include <QObject>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "model/recruitment.hpp"
#include "model/session.hpp"

class QLabel;
class QProgressBar;
class QWidget;

namespace velmora {

class FramedBar;
class TExtendedButton;

class TRecruitPage : public QObject, public RecruitObserver {
    Q_OBJECT
public:
    // Builds the controls on `page` (its header is there already).
    TRecruitPage(Session& session, QWidget* page);
    ~TRecruitPage() override;

    // The two questions; the default is a Yes/No message box with "No" preselected.
    void setAsk(RecruitAsk ask) { ask_ = std::move(ask); }
    // Brings page 1..7 to the front.
    void setPageShower(std::function<void(int)> shower) { showPage_ = std::move(shower); }
    // Called by Done when the team was read again at the end: the team
    // page shows it.
    void setTeamReread(std::function<void()> reread) { teamReread_ = std::move(reread); }

    // showRecruitment: recruits player `playerNo` (1-based) into the current
    // team, asking first as the settings say; the page comes to the front
    // when the recruitment goes ahead.
    void recruit(std::int32_t playerNo);
    void bnDataProcDoneClick();

    [[nodiscard]] const RecruitOutcome& lastOutcome() const { return outcome_; }

    std::array<QLabel*, kRecruitLineCount> lbDataProcLine{};
    std::array<QLabel*, kRecruitLineCount> lbDataProcCheckLine{};
    QProgressBar* pbDataProcLine01 = nullptr;
    QProgressBar* pbDataProcLine02 = nullptr;
    TExtendedButton* bnDataProcDone = nullptr;

    // --- RecruitObserver ----------------------------------------------------
    void pageShown(const std::array<bool, kRecruitLineCount>& enabled) override;
    void line(RecruitLine line, LineEvent event) override;
    void dictionaryProgress(ProgressCode code, std::int64_t value) override;
    void done() override;

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFrame{16};
    void paintWhenDue();
    void setLineWeight(QLabel* label, bool bold);
    void setLineRed(QLabel* label, bool red);

    Session& session_;
    QWidget* page_;
    RecruitAsk ask_;
    std::function<void(int)> showPage_;
    std::function<void()> teamReread_;
    std::unique_ptr<FramedBar> bar_;
    RecruitOutcome outcome_;
    Clock::time_point lastPaint_;
};

}  // namespace velmora
