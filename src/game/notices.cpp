// The notice's countdown and the replay mark's time, noted tick by tick. They are the
// window's, not play's: a run verifies the same whatever they hold.
#include "game/notices.h"

std::string noticeText;
int noticeTicksLeft = 0;
bool replayMarkShown = false;
int replayMarkMs = 0;
std::string noticeShown;
int replayMarkShownMs = -1;

void showNotice(const std::string& text) {
    noticeText = text;
    noticeTicksLeft = noticeTicks;
}

void clearNotices() {
    noticeText.clear();
    noticeTicksLeft = 0;
    replayMarkShown = false;
    replayMarkMs = 0;
    noticeShown.clear();
    replayMarkShownMs = -1;
}

void countDownNotices() {
    // A replay's last tick still shows its mark, though the replay ends right after it.
    replayMarkShownMs = replayMarkShown ? replayMarkMs : -1;
    noticeShown.clear();
    if (noticeTicksLeft > 0) {
        noticeShown = noticeText;
        if (--noticeTicksLeft == 0) {
            noticeText.clear();
        }
    }
}
