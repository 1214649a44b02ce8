#pragma once
/// Event-bus ids of the loading screen.

namespace GameMain {

struct MainEventDefine
{
    /// The start-game button; no argument; for the game code.
    static constexpr int HotfixEnd = 500000;
    /// The announcement button (true) and `UILoadMgr::OnHotfixEnd` (false); a bool; for the game code.
    static constexpr int GetNotice = 500001;
    /// Sent by the game code; no argument; the loading screen shows its red point.
    static constexpr int ShowNoticeRedPoint = 500002;
    /// The agreement step was passed; no argument; the splash stage goes on to package initialisation.
    static constexpr int ApplyAgreement = 500003;
    /// The settings button; no argument; for the game code.
    static constexpr int OpenSetting = 500004;
};

} // namespace GameMain
