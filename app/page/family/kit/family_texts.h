/*
 * Holds fixed interface texts as pairs of UTF-16 literals, Chinese first and English second. Where
 * the Chinese serves both languages it is written out twice, so a change of wording has to be made
 * in both places. Some sentences are cut into pieces that callers join around their own values,
 * which is why a piece can begin or end with a lone quotation mark. The constants are inline, so
 * many sources can include the header and share one definition.
 */
#pragma once

#include "common/utils/locale/kit_text.h"

// The member and invitation screens' own texts. Several exist in Chinese only and read the same in
// both languages; the catalogue holds the ones other screens share.
namespace FamilyText {

inline constexpr KitTextPair next{u"下一步", u"Next"};
inline constexpr KitTextPair submit{u"提交", u"Submit"};
inline constexpr KitTextPair confirm{u"确定", u"Confirm"};
inline constexpr KitTextPair cancel{u"取消", u"cancel"};
inline constexpr KitTextPair other{u"其它", u"Other"};
inline constexpr KitTextPair me{u"我", u"me"};
inline constexpr KitTextPair birthday{u"生日", u"Birthday"};
inline constexpr KitTextPair status{u"状态", u"Status"};
inline constexpr KitTextPair exitAccount{u"退出账本", u"Exit Account"};
inline constexpr KitTextPair phoneVerifyCode{u"手机验证码", u"Phone verify code"};
inline constexpr KitTextPair memberName{u"称呼", u"Member Name"};
inline constexpr KitTextPair disbind{u"解除", u"Disbind"};
inline constexpr KitTextPair chooseMember{u"选择成员", u"Choose member"};
inline constexpr KitTextPair typeNone{u"无", u"none"};

// Chinese in both languages.
inline constexpr KitTextPair joinLedgerName{u"您想加入的帐本全称", u"您想加入的帐本全称"};
// The word for ledger is written both 帐本 and 账本 in these texts, so a search for one spelling finds
// only some of them.
inline constexpr KitTextPair joinLedgerNameHint{u"请输入帐本名字", u"请输入帐本名字"};
inline constexpr KitTextPair rolePrompt{u"您选择您要加入帐本的角色", u"您选择您要加入帐本的角色"};
inline constexpr KitTextPair rolePromptFree{u"（只能选择未加入的角色）", u"（只能选择未加入的角色）"};
inline constexpr KitTextPair roleUsedHeading{u"以下帐本成员已加入，不可选用", u"以下帐本成员已加入，不可选用"};
inline constexpr KitTextPair alreadyInList{u"已存在于列表中", u"已存在于列表中"};
// Quotes the Chinese label of `next`; if that label changes, this sentence has to follow.
inline constexpr KitTextPair agreeLine{u"点击下一步，即表示您已理解并同意", u"点击下一步，即表示您已理解并同意"};
inline constexpr KitTextPair newManager{u"新的账本管理员", u"新的账本管理员"};
inline constexpr KitTextPair chooseNewManager{u"请选择新的账本管理员", u"请选择新的账本管理员"};
inline constexpr KitTextPair memberNameHint{u"请输入角色称呼", u"请输入角色称呼"};
inline constexpr KitTextPair birthdayHint{u"请输入角色生日", u"请输入角色生日"};
inline constexpr KitTextPair memberTypeHint{u"请选择成员类别", u"请选择成员类别"};
inline constexpr KitTextPair chooseOneMember{u"请至少选择一个成员", u"请至少选择一个成员"};
inline constexpr KitTextPair disbindDone{u"解除成员绑定成功", u"解除成员绑定成功"};
inline constexpr KitTextPair disbindNote{u"注：本功能仅供批量解除成员、用户关联关系。删除成员请在成员详情页操作。",
                                         u"注：本功能仅供批量解除成员、用户关联关系。删除成员请在成员详情页操作。"};
// This pair has an English text of its own, unlike the ones around it.
inline constexpr KitTextPair joinRoleMissing{u"缺少加入账本的信息，请重新填写", u"The join details are missing, please fill them in again"};

// The invitation dialogs (Chinese in both languages but the cancel button).
inline constexpr KitTextPair invitee{u"被邀请人：", u"被邀请人："};
inline constexpr KitTextPair inviteePhoneHint{u"请输入对方手机号码", u"请输入对方手机号码"};
inline constexpr KitTextPair inviteMessageLabel{u"邀请寄语", u"邀请寄语"};
inline constexpr KitTextPair inviteMessageHint{u"请输入邀请寄语", u"请输入邀请寄语"};
// The number is part of the text in each of the three notes, so adding or reordering notes means
// renumbering them by hand.
inline constexpr KitTextPair inviteNote1{u"1. 成员加入账本后可能会邀请其他成员", u"1. 成员加入账本后可能会邀请其他成员"};
inline constexpr KitTextPair inviteNote2{u"2. 成员可以记录收入或支出项目", u"2. 成员可以记录收入或支出项目"};
inline constexpr KitTextPair inviteNote3{u"3. 成员可以浏览加入前的记账条目", u"3. 成员可以浏览加入前的记账条目"};
inline constexpr KitTextPair inviteButton{u"邀请", u"邀请"};
inline constexpr KitTextPair invitePhoneEmpty{u"被邀请人手机号不能为空", u"被邀请人手机号不能为空"};
inline constexpr KitTextPair inviteMessageEmpty{u"邀请寄语不能为空", u"邀请寄语不能为空"};
// Ends with the opening quotation mark that inviteMessageClosing closes: around a ledger called
// Home the two give 诚挚地邀请您加入帐本“Home”。
inline constexpr KitTextPair inviteMessageOpening{u"诚挚地邀请您加入帐本“", u"诚挚地邀请您加入帐本“"};
inline constexpr KitTextPair inviteMessageClosing{u"”。", u"”。"};
inline constexpr KitTextPair inviteUnreachable1{u"您的好友似乎无法收到你邀请加入帐本的信息呢！",
                                                u"您的好友似乎无法收到你邀请加入帐本的信息呢！"};
// Speaks of the button below, so the text has to stand above the share button.
inline constexpr KitTextPair inviteUnreachable2{u"点击下方的按钮分享邀请链接给TA吧！", u"点击下方的按钮分享邀请链接给TA吧！"};
inline constexpr KitTextPair inviteLinkMade{u"邀请链接已经生成, 点击下方的按钮分享给TA吧！",
                                            u"邀请链接已经生成, 点击下方的按钮分享给TA吧！"};
inline constexpr KitTextPair inviteInApp{u"应用内邀请", u"应用内邀请"};
inline constexpr KitTextPair inviteByLink{u"分享链接邀请", u"分享链接邀请"};

// The unbinding question, in pieces around the phone and the ledger's name.
inline constexpr KitTextPair disbindAskOpening{u"是否确定让", u"是否确定让"};
// For phone 123 and ledger Home the three pieces give 是否确定让123离开帐本“Home”, with no question mark at
// the end.
inline constexpr KitTextPair disbindAskMiddle{u"离开帐本“", u"离开帐本“"};
inline constexpr KitTextPair disbindAskClosing{u"”", u"”"};

// The notices of handing over and deleting a ledger (Chinese in both languages).
inline constexpr KitTextPair noticeHead{u"注意：", u"注意："};
inline constexpr KitTextPair transferNotice1{u"1、你仅可将账本转让给加入账本的其他用户。", u"1、你仅可将账本转让给加入账本的其他用户。"};
inline constexpr KitTextPair transferNotice2{u"2、转让后你将失去该账本的管理权限。", u"2、转让后你将失去该账本的管理权限。"};
inline constexpr KitTextPair transferNotice3{u"3、你将以普通成员的身份继续保留在账本内。", u"3、你将以普通成员的身份继续保留在账本内。"};
// Handing over comes first because FamilyMemberRules::showDisBind() is false for the manager's
// member.
inline constexpr KitTextPair transferNotice4{u"4、如需离开本账本，可在转让后再手动退出账本。",
                                             u"4、如需离开本账本，可在转让后再手动退出账本。"};
// The deletion notices carry their own numbers too and start again from 1, separately from the
// transfer notices.
inline constexpr KitTextPair deleteNotice1{u"1、删除后该账本不可恢复。", u"1、删除后该账本不可恢复。"};
inline constexpr KitTextPair deleteNotice2{u"2、所有成员都将退出本账本。", u"2、所有成员都将退出本账本。"};
inline constexpr KitTextPair deleteNotice3{u"3、所有记账及消息将被删除。", u"3、所有记账及消息将被删除。"};

}  // namespace FamilyText
