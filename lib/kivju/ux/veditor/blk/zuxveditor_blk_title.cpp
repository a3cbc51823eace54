// The title bar of a block editor, and the edits that concern a whole block.
#include "blk/zuxveditor_blk.h"
#include "ctl/zuxi_menupop.h"
#include "dlg/zuxdlg_standard.h"
#include "kiv_language.h"
#include "ved_names.h"

namespace {

// The pitch leaves 2 pixels between buttons. The handle ends at 26, which is 3 before the title
// starts.
constexpr int kButtonWidth = 25, kButtonHeight = 20, kButtonPitch = 27, kTitleLeft = 29;
constexpr std::string_view kFocusIcon = "\uF3F0";
constexpr zuxValueEntry kBypassEntries[] = {{0, 0, "\uF2E2"}, {1, 0.5f, "\uF028"}};

constexpr zuxRect buttonAt(int x) { return {x, 1, kButtonWidth, kButtonHeight}; }

// Tells ve_GetTypeChoices which slots get a sorted type menu.
bool holdsFiltersOrEffects(FourCC slot) {
    constexpr FourCC kSlots[] = {kVornSlot_KitEffect1,     kVornSlot_KitEffect2, kVornSlot_KitEffect3,
                                 kVornSlot_KitInputEffect, kVornSlot_Filter1,    kVornSlot_Filter2,
                                 kVornSlot_Filter3};
    return std::ranges::count(kSlots, slot) > 0;
}

}  // namespace

// The prefix goes in front of the editor's title, as the effect editors do with it. A slot that is
// not listed gets the defaults of SlotLabel.
zuxveditor_blk::SlotLabel zuxveditor_blk::ve_getSubBlockSlotLabel(FourCC slot) {
    switch (slot) {
        case kVornSlot_KitEffect1: return {"1 : ", true, true};
        case kVornSlot_KitEffect2: return {"2 : ", true, true};
        case kVornSlot_KitEffect3: return {"3 : ", true, true};
        case kVornSlot_KitInputEffect: return {"", true, true};
        case kVornSlot_Filter1: return {"1 : "};
        case kVornSlot_Filter2: return {"2 : "};
        case kVornSlot_Filter3: return {"3 : ", true};
        default: return {};
    }
}

// Without kTitleFromBlock the title set by the constructor is kept and the prefix goes in front of
// it, so this must run once for such a title.
void zuxveditor_blk::ve_BuildTitle() {
    if (flags & kTitleFromBlock) {
        title = flags & kTitleStarred ? " * " : "";
        // The number is the low byte of the path. With the star and a low byte of 3, the title
        // begins " * 3 : ".
        if (flags & kTitleNumbered) title << int(ve_getSub() & 0xFF) << " : ";
        title << ve_GetPropText(ve_getSub(), kVornPropID_Name, fixedTitle);
    }
    title = titlePrefix + title;
}

// Works from the right edge to the left: x moves when an optional button is really made, and the
// title takes what remains. At a width of 300 the menu is at 275, the bypass at 248 and the focus
// at 221, so the title starts at 29 and is 221 - 29 - 3 = 189 wide.
void zuxveditor_blk::ve_BuildTitleBar() {
    const Bypass bypass = ve_GetBypass();
    const uint32_t family = getFlagsA() & kZuxFamilyMask;
    const uint32_t colour = bypass.on ? family | kZuxDim : family;

    ve_newWidget(zuxButton(kHandleId, buttonAt(1), "=").withFlagsA(colour));

    int x = ve_Width() - kButtonWidth;
    auto& blockMenu = addFromLayout<zuxi_menupop_icon>(zuxRec(kZuxIconMenu, kBlockMenuId, buttonAt(x))
                                                           .withText(ved::kDropDownIcon)
                                                           .withFlagsA(colour | kZuxKeepFrameColour)
                                                           .frame(1));
    // The button is made in either case, so its place stays filled, and it is disabled when there
    // is no menu.
    if (flags & kHasBlockMenu)
        ve_FillBlockMenu(blockMenu);
    else
        blockMenu.setEnabled(false);

    // The button's value is the reverse of the bypass: 0 while bypassed, 1 while the block is
    // running.
    if (bypass.possible)
        ve_newWidget(zuxRec(kZuxValueButton, kBypassId, buttonAt(x -= kButtonPitch))
                         .entries(kBypassEntries)
                         .range(0, 1, bypass.on ? 0 : 1)
                         .withFlagsA(bypass.on ? family ^ kZuxFamilyB : colour)  // the other columns' colour
                         .frame(1));
    // kNoFocus wins over both other conditions. In the centre the button appears just for editors
    // that ask for it.
    if ((ve_isSide() || (flags & kFocusInCentre)) && !(flags & kNoFocus))
        ve_newWidget(zuxButton(kFocusId, buttonAt(x -= kButtonPitch), kFocusIcon)
                         .font(kZuxFontIcons)
                         .withFlagsA(colour | kZuxModeMomentary)
                         .frame(1));

    const zuxRect area{kTitleLeft, 1, x - kTitleLeft - 3, kButtonHeight};
    const auto types = ve_GetTypeChoices();
    // With fewer than two types there is nothing to choose, so the title is a plain label. The
    // label and the menu have different ids.
    const auto record = types.size() < 2
                            ? zuxRec(kZuxLabel, kTitleId, area).font(kZuxFontText, -1).withFlagsB(kZuxTextCentred)
                            : zuxRec(kZuxMenu, kTypeMenuId, area).items(types, -1, int32_t(ve_CurrentType()));
    // The title says more than the type's name, so a choice leaves it alone.
    ve_newWidget(record.withFlagsA(colour).withFlagsB(kZuxFixedCaption).frame(1)).setText(title);
}

std::vector<zuxListItemRecord> zuxveditor_blk::ve_GetTypeChoices() const {
    // A sub-block has no type menu, even if its editor sets the flag.
    if (!(flags & kHasTypeMenu) || ve_getSub() != 0) return {};

    auto items = ve_Engine().typeChoices(ve_getBlock());
    // Sorted by rank first, and by text among equal ranks. For other slots the engine's order is
    // kept.
    if (holdsFiltersOrEffects(ve_getBlock()))
        std::ranges::sort(items, {}, [](const zuxListItemRecord& item) {
            return std::pair(ved_TypeMenuRank(FourCC(item.id)), item.text.view());
        });
    return items;
}

void zuxveditor_blk::ve_ChangeType(FourCC type) {
    // Choosing the current type again must not reach the owner as a change.
    if (type == ve_CurrentType()) return;
    owner.mxveur_ChangeBlockType(ve_getBlock(), ve_getSub(), type, "change type " + title);
    ve_NotifyColumn();
}

// A failed query counts as a block that cannot be bypassed, and on is reported only together with
// possible: with on 1 and possible 0 the result is false for both.
zuxveditor_blk::Bypass zuxveditor_blk::ve_GetBypass() const {
    int32_t on = 0, possible = 0;
    if (flags & kNoBypass) return {};
    if (ve_Engine().propGet(ve_getBlock(), ve_getSub(), kVornPropID_Bypass, on, &possible) < 0) return {};
    return {possible > 0, possible > 0 && on != 0};
}

// The editor keeps no bypass state of its own. ve_GetBypass asks the engine when the title bar is
// built.
void zuxveditor_blk::ve_SetBypass(bool on) {
    owner.mxveur_SetBlockBypass(ve_getBlock(), ve_getSub(), on, (on ? "bypass on " : "bypass off ") + title);
    ve_NotifyColumn();
}

void zuxveditor_blk::ve_FillBlockMenu(zuxi_menupop& menu) {
    if (flags & kCanRename) menu.addItemRecord(zuxItem(kRenameItem, "KEYMNU_Rename"));
    if (flags & kCanDelete) menu.addItemRecord(zuxItem(kDeleteItem, "KEYMNU_Delete"));
}

// The result says whether the item was one of these two, not whether the edit succeeded. A rename
// is still open at that point and is finished in onDialogEvent.
bool zuxveditor_blk::ve_doBlockMenuCmd(FourCC item) {
    if (item == kRenameItem) {
        const auto caption = kivLangTranslateOr("KEYMNU_Rename", 0, "Rename") + " : " + fixedTitle + " : " + title;
        zuxdlg_getstrings_openOne(this, caption, "Name", title, this, kRenameDlgId);
    } else if (item == kDeleteItem) {
        ve_DelSubBlockById(ve_getBlock(), ve_getSub(), "remove " + title);
    }
    return item == kRenameItem || item == kDeleteItem;
}

void zuxveditor_blk::onDialogEvent(zuxdlg& dialog, FourCC event) {
    // The id must be checked before the cast below, because it is what shows that this is the text
    // dialog opened for renaming.
    if (dialog.getId() != kRenameDlgId || event != kZuxDlgTextAccepted) return;
    const juce::String name = static_cast<zuxdlg_getstrings&>(dialog).readField(0);
    // An empty name leaves the block as it was.
    if (name.isNotEmpty()) ve_RenameBlock(name, "rename block " + name);
}

KivResultCode zuxveditor_blk::ve_RenameBlock(const juce::String& name, const juce::String& label) {
    const KivResultCode result =
        owner.mxveur_SetBlockProp(ve_getBlock(), ve_getSub(), kVornPropID_Name, kVornTextSize, name.toRawUTF8(), label);
    // The title changes only after the owner has accepted the name, so a failed rename leaves the
    // editor as it was.
    if (result < 0) return result;
    title = name;
    // The widget may be absent: the title bar makes one with this id only when there is no type
    // menu.
    if (zux* shown = findChild(kTitleId)) shown->setText(title);
    return result;
}

// The column is notified whether or not the block was added, and the caller gets the owner's
// result.
KivResultCode zuxveditor_blk::ve_AddSubBlock(FourCC block, VornPath sub, FourCC type, const juce::String& label) {
    const KivResultCode result = owner.mxveur_AddSubBlock(block, sub, type, label);
    ve_NotifyColumn();
    return result;
}

KivResultCode zuxveditor_blk::ve_DelSubBlock(FourCC block, VornPath parent, int child, const juce::String& label) {
    const KivResultCode result = owner.mxveur_DelSubBlock(block, parent, child, label);
    // The later siblings have new paths, and any column may be showing one of them.
    ve_NotifyColumns();
    return result;
}

// Deletion works by parent and child index, so the path is split into those two first.
KivResultCode zuxveditor_blk::ve_DelSubBlockById(FourCC block, VornPath sub, const juce::String& label) {
    return ve_DelSubBlock(block, vornParentPath(sub), vornLastChild(sub), label);
}
