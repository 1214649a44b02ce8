/*
 * Keeps the texts as plain strings with default member initialisers, so a new TextMode is complete
 * before any replacement is read. The strings belong to each instance, while the static table
 * Fields is shared and gives access to them by name. A new text needs a member here, a line in the
 * table's definition and a larger array size in both places.
 */
#pragma once
/// The launcher's replaceable texts: one record of dialog and status texts with their built-in
/// defaults. Field names double as the keys of the JSON document that replaces them (`LoadText`).
/// "\n" is a line break, colour tags are rich-text markup, "{0}" and "{1}" are format places.

#include <array>
#include <string>

namespace GameMain {

// Member names are data as well as code: renaming one changes its key, and a JSON document written
// with the old name no longer reaches that text.
class TextMode
{
public:
    // {0} is the speed and {1} the total size, so the arguments must come in that order. The "/s"
    // is part of the text: a speed argument of "2 MB" reads "2 MB/s".
    std::string Label_Load_Progress = "正在下载资源文件，请耐心等待\n当前下载速度：{0}/s 资源文件大小：{1}";
    std::string Label_Load_FirstUnpack = "首次进入游戏，正在初始化游戏资源...（此过程不消耗网络流量）";
    std::string Label_Load_Unpacking = "正在更新本地资源版本，请耐心等待...（此过程不消耗网络流量）";
    std::string Label_Load_Checking = "检测更新设置{0}...";
    std::string Label_Load_Checked = "最新版本检测完成";
    std::string Label_Load_NoUpdateData = "无法获取资源版本,请退出后重试";
    std::string Label_Load_Package = "当前使用的版本过低，请下载安装最新版本";
    std::string Label_Load_Plantform = "当前使用的版本过低，请前往应用商店安装最新版本";
    std::string Label_Load_Notice = "检测到可选资源更新,更新包大小<color=#BA3026>{0}</color>，\n推荐完成更新提升游戏体验";
    std::string Label_Load_Force = "检测到版本更新，取消更新将导致无法进入游戏";
    // The colour tags come in pairs around {0} and around the network name; a replacement text has
    // to keep each pair closed.
    std::string Label_Load_Force_WIFI = "检测到有新的游戏内容需要更新，\n更新包大小<color=#BA3026>{0}</color>, \n取消更新将导致无法进入游戏，您当前已为<color=#BA3026>wifi网络</color>，请开始更新";
    std::string Label_Load_Force_NO_WIFI = "检测到有新的游戏内容需要更新，\n更新包大小<color=#BA3026>{0}</color>, \n取消更新将导致无法进入游戏，请开始更新";
    std::string Label_Load_Error = "更新参数错误{0}，请点击确定重新启动游戏";
    std::string Label_Load_FirstEntrerGame_Error = "首次进入游戏资源异常";
    std::string Label_Load_UnpackComplete = "正在加载最新资源文件...（此过程不消耗网络流量）";
    std::string Label_Load_UnPackError = "资源解压失败，请点击确定重新启动游戏";
    // ProcedurePreload::ProgressText fills {0} with a bare whole number, as the per cent sign
    // stands here: 37 of 100 gives "正在载入...37%".
    std::string Label_Load_Load_Progress = "正在载入...{0}%";
    std::string Label_Load_Download_Progress = "正在下载...{0}%";
    std::string Label_Load_Init = "初始化...";
    // ProcedureUpdateVersion shows this text both as the status line and in its dialog, so a
    // replacement has to suit both.
    std::string Label_Net_UnReachable = "当前网络不可用，请检查本地网络设置后点击确认进行重试";
    std::string Label_Net_ReachableViaCarrierDataNetwork = "当前是移动网络，是否继续下载";
    std::string Label_Net_Error = "网络异常，请重试";
    std::string Label_Net_Changed = "网络切换,正在尝试重连,{0}次";
    std::string Label_Data_Empty = "数据异常";
    std::string Label_Memory_Low = "初始化资源加载失败，请检查本地内存是否充足";
    std::string Label_Memory_Low_Load = "内存是否充足,无法更新";
    std::string Label_Memory_UnZip_Low = "内存不足，无法解压";
    std::string Label_App_id = "APPVer {0}";
    std::string Label_Res_id = "ResVer {0}";
    std::string Label_Clear_Comfirm = "是否清理本地资源?(清理完成后会关闭游戏且重新下载最新资源)";
    std::string Label_RestartApp = "本次更新需要重启应用，请点击确定重新启动游戏";
    std::string Label_DownLoadFailed = "网络太慢，是否继续下载";
    std::string Label_ClearConfig = "清除环境配置，需要重启应用";
    std::string Label_RegionInfoIllegal = "区服信息为空";
    std::string Label_RemoteUrlisNull = "热更地址为空";
    std::string Label_FirstPackageNotFound = "首包资源加载失败";
    std::string Label_RequestReginInfo = "正在请求区服信息{0}次";
    std::string Label_RequestTimeOut = "请求区服信息超时,是否重试？";
    std::string Label_Region_ArgumentError = "参数错误";
    std::string Label_Region_IndexOutOfRange = "索引越界";
    std::string Label_Region_NonConfigApplication = "未配置此应用";
    std::string Label_Region_SystemError = "系统异常";
    std::string Label_PreventionOfAddiction = "抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。";
    std::string Label_Btn_Update = "确定";
    std::string Label_Btn_Ignore = "取消";
    std::string Label_Btn_Package = "更新";
    std::string Label_ApplyProtocol = "\n\n欢迎加入《Talvenor》的宇宙探险之旅！在您启航前，重要的是了解和同意我们的隐私政策和用户协议。\n\n隐私政策：我们承诺保护您的个人信息安全。《Talvenor》收集的数据仅用于提升游戏体验和客户服务。详细信息，请阅读完整的隐私政策。\n\n用户协议：该协议规定了使用《Talvenor》服务的条款和条件。使用我们的游戏即表示您同意遵守这些规则。请详细阅读用户协议以了解您的权利和责任。\n\n请在下方勾选框中点击，以表示您已阅读、理解并同意上述隐私政策和用户协议。感谢您的理解和支持，现在，让我们一起启航，探索未知的星辰大海！";

    /// One entry per field, in declaration order.
    struct Field
    {
        const char* Name;
        // An offset into the class rather than an address, so it needs an instance:
        // texts.*Fields[0].Member is texts.Label_Load_Progress, and assigning to it replaces that
        // text in this instance only.
        std::string TextMode::*Member;
    };
    // Indices follow the declarations above, from Fields[0] for Label_Load_Progress to Fields[46]
    // for Label_ApplyProtocol.
    static const std::array<Field, 47> Fields;
};

} // namespace GameMain
