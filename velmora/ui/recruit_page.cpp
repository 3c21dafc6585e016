#include "ui/recruit_page.hpp"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QStyle>
#include <QStyleFactory>

#include "controls/extended_button.hpp"
#include "ui/framed_bar.hpp"
#include "ui/page_controls.hpp"

namespace velmora {

namespace {

// Places on the page (656 x 416): a line every 40 pixels, its check mark
// to the left, the dictionary's bar to the right of line 1.
constexpr int kFirstLineTop = 96;
constexpr int kLinePitch = 40;
constexpr int kCheckLeft = 48, kCheckSize = 20;
constexpr int kLineLeft = 76, kLineWidth = 300, kLineHeight = 20;
constexpr int kBarLeft = 390, kBarWidth = 250, kBarHeight = 12;
constexpr QRect kDonePlace(16, 368, 624, 26);

// The tick of a finished step.
const QString kTick = QStringLiteral("\u2714");

}  // namespace

TRecruitPage::TRecruitPage(Session& session, QWidget* page) : QObject(page), session_(session), page_(page) {
    ask_ = [page](const RecruitQuestion& q) {
        const bool warning = q.Type == RecruitQuestion::Kind::BiddingWarning;
        QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question, fromRecordText(q.Title),
                        messageText(cp1252ToUtf8(q.Text)), QMessageBox::Yes | QMessageBox::No, page->window());
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    QStyle* blocks = QStyleFactory::create(QStringLiteral("Windows"));
    if (blocks != nullptr) blocks->setParent(page);
    for (std::size_t i = 0; i < kRecruitLineCount; ++i) {
        const int top = kFirstLineTop + kLinePitch * static_cast<int>(i);
        const QString number = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        auto* text = place(new QLabel(fromStd(recruitLineCaption(static_cast<RecruitLine>(i))), page),
                           QStringLiteral("lbDataProcLine") + number, QRect(kLineLeft, top, kLineWidth, kLineHeight));
        text->setEnabled(false);
        auto* tick = place(new QLabel(kTick, page), QStringLiteral("lbDataProcCheckLine") + number,
                           QRect(kCheckLeft, top, kCheckSize, kCheckSize));
        tick->setAlignment(Qt::AlignCenter);
        tick->hide();
        lbDataProcLine[i] = text;
        lbDataProcCheckLine[i] = tick;
        if (i < 2) {
            auto* bar = place(new QProgressBar(page), QStringLiteral("pbDataProcLine") + number,
                              QRect(kBarLeft, top + (kLineHeight - kBarHeight) / 2, kBarWidth, kBarHeight));
            if (blocks != nullptr) bar->setStyle(blocks);
            bar->setTextVisible(false);
            bar->hide();
            (i == 0 ? pbDataProcLine01 : pbDataProcLine02) = bar;
        }
    }
    bar_ = std::make_unique<FramedBar>(pbDataProcLine01);
    bnDataProcDone = makeButton(page, QStringLiteral("bnDataProcDone"), QStringLiteral("&Done"), kDonePlace);
    bnDataProcDone->setDefault(true);
    bnDataProcDone->setEnabled(false);
    connect(bnDataProcDone, &TExtendedButton::clicked, this, &TRecruitPage::bnDataProcDoneClick);
}

TRecruitPage::~TRecruitPage() = default;

void TRecruitPage::recruit(std::int32_t playerNo) {
    if (playerNo < 1 || session_.CurrentTeamNo < 1) return;
    const auto player = static_cast<std::uint16_t>(playerNo - 1);
    const auto team = static_cast<std::uint16_t>(session_.CurrentTeamNo - 1);
    lastPaint_ = Clock::now();
    try {
        outcome_ = recruitPlayer(session_, player, team, ask_, *this);
    } catch (...) {
        // An error the program reports: the page can still be left.
        bar_->finish();
        bnDataProcDone->setEnabled(true);
        throw;
    }
}

void TRecruitPage::bnDataProcDoneClick() {
    // The team page shows the team as the recruitment left it stored; it is
    // filled as it comes to the front, since it is hidden until then.
    if (outcome_.TeamShown && teamReread_) teamReread_();
    if (showPage_) showPage_(6);
}

void TRecruitPage::pageShown(const std::array<bool, kRecruitLineCount>& enabled) {
    for (std::size_t i = 0; i < kRecruitLineCount; ++i) {
        lbDataProcLine[i]->setEnabled(enabled[i]);
        setLineWeight(lbDataProcLine[i], false);
        setLineRed(lbDataProcLine[i], false);
        lbDataProcCheckLine[i]->hide();
    }
    bnDataProcDone->setEnabled(false);
    if (showPage_) showPage_(7);
    paintWhenDue();
}

void TRecruitPage::line(RecruitLine which, LineEvent event) {
    const auto i = static_cast<std::size_t>(which);
    QLabel* text = lbDataProcLine[i];
    switch (event) {
    case LineEvent::Running:
        setLineWeight(text, true);
        break;
    case LineEvent::Succeeded:
        setLineWeight(text, false);
        lbDataProcCheckLine[i]->show();
        break;
    case LineEvent::Failed:
        // A line ticked before turns red when a later failure put its records back.
        setLineWeight(text, false);
        setLineRed(text, true);
        lbDataProcCheckLine[i]->hide();
        break;
    case LineEvent::Disabled:
        // A step that was running when the recruitment stopped did not run.
        setLineWeight(text, false);
        text->setEnabled(false);
        break;
    }
    paintWhenDue();
}

void TRecruitPage::dictionaryProgress(ProgressCode code, std::int64_t value) {
    if (code == ProgressCode::NameFileOpened) {
        bar_->start(value);
    } else if (code == ProgressCode::NameIndexed) {
        bar_->move(value);
    } else if (code == ProgressCode::NameWalkEnded) {
        bar_->finish();
    }
}

void TRecruitPage::done() {
    bnDataProcDone->setEnabled(true);
    paintWhenDue();
}

void TRecruitPage::paintWhenDue() {
    // Nothing else is processed while the steps run, so the page is painted
    // here; not more than once a frame, since a state drawn and overdrawn
    // within one frame of the screen is never seen. A recruitment quicker
    // than a frame is painted once, by the event loop, when it ends.
    const Clock::time_point now = Clock::now();
    if (now - lastPaint_ < kFrame) return;
    page_->repaint();
    lastPaint_ = now;
}

void TRecruitPage::setLineWeight(QLabel* label, bool bold) {
    QFont font = label->font();
    if (font.bold() == bold) return;
    font.setBold(bold);
    label->setFont(font);
}

void TRecruitPage::setLineRed(QLabel* label, bool red) {
    QPalette colours = label->palette();
    const QColor wanted = red ? QColor(255, 0, 0) : page_->palette().color(QPalette::WindowText);
    if (colours.color(QPalette::Active, QPalette::WindowText) == wanted) return;
    colours.setColor(QPalette::Active, QPalette::WindowText, wanted);
    colours.setColor(QPalette::Inactive, QPalette::WindowText, wanted);
    label->setPalette(colours);
}

}  // namespace velmora
