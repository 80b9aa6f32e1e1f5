// The controls of a bar without a window: insertion and removal with their
// references and indexes, keyboard navigation order, comparison with the
// original set, and the committed layout measured by drawing style 4.
#include "CCommandBarDrawer.h"
#include "CKitCommandBar.h"
#include "CKitControls.h"
#include "CKitPopupBar.h"
#include "PixelCanvas.h"
#include "core/ControlLayout.h"

#include <gtest/gtest.h>

#include <string>

using namespace kit::commandbars;

namespace
{
// A toolbar docked at the top whose buttons carry the given captions.
struct ToolBarFixture
{
    // The controls get command id 0, so tests tell them apart by caption or index, and those that
    // search by id set m_nId themselves.
    explicit ToolBarFixture(std::initializer_list<const wchar_t*> captions)
    {
        bar.m_nType = kBarTypeToolBar;
        bar.m_nPosition = kBarTop;
        for (const wchar_t* caption : captions)
        {
            CKitControl* pControl = bar.GetControls()->Add(kControlButton, 0);
            pControl->SetCaption(caption);
            pControl->m_nStyle = 1;  // caption only: no icons needed
        }
    }
    CKitControls& Controls() { return *bar.GetControls(); }
    CKitCommandBar bar;
};

// Walks with GetFirst and GetNext instead of indexes, so a comparison also checks that this walk
// follows the order of the collection.
std::wstring Captions(const CKitControls& controls)
{
    std::wstring text;
    for (CKitControl* p = controls.GetFirst(); p != nullptr; p = controls.GetNext(p))
        text += static_cast<LPCTSTR>(p->GetCaption());
    return text;
}
} // namespace

TEST(KitControls, InsertsByIndexAndKeepsIndexesParentAndCollection)
{
    ToolBarFixture fixture({L"A", L"B"});
    CKitControls& controls = fixture.Controls();
    // Index 0 puts F in front, giving "FAB". Index 99 lies past the end and appends, giving
    // "FABZ". Index 2 puts L before B, giving "FALBZ".
    controls.Add(kControlButton, 0, CString(), 0)->SetCaption(L"F");
    controls.Add(kControlButton, 0, CString(), 99)->SetCaption(L"Z");
    controls.Add(kControlLabel, 0, CString(), 2)->SetCaption(L"L");
    EXPECT_EQ(Captions(controls), L"FALBZ");
    for (int i = 0; i < controls.GetCount(); ++i)
    {
        // Every insertion in the middle moves the later controls, so their stored indexes have to
        // be renumbered as well.
        EXPECT_EQ(controls.GetAt(i)->GetIndex(), i);
        EXPECT_EQ(controls.GetAt(i)->GetParent(), &fixture.bar);
        EXPECT_EQ(controls.GetAt(i)->GetControls(), &controls);
    }
    // The result can be null, so a caller who passes a type it did not choose itself must check
    // before using the control.
    EXPECT_EQ(controls.Add(99, 5), nullptr) << "an unknown type makes no control";
}

// Popups added by type hold a popup bar of their own, empty when no menu
// resource has their id; only the plain popup goes without a command id.
TEST(KitControls, PopupsAddedByTypeHoldAnEmptyPopupBarWithoutAMenuResource)
{
    struct Case
    {
        int nType;
        int nId;
        int nExpectedId;
    };
    for (const Case& c : {Case{kControlPopup, 0, 0}, Case{kControlPopup, 4321, 0},
                          Case{kControlButtonPopup, 4321, 4321}, Case{kControlSplitButtonPopup, 4321, 4321}})
    {
        ToolBarFixture fixture({L"A"});
        CKitControl* pPopup = fixture.Controls().Add(c.nType, c.nId);
        ASSERT_NE(pPopup, nullptr) << "type " << c.nType << " id " << c.nId;
        EXPECT_EQ(pPopup->GetType(), c.nType);
        EXPECT_EQ(pPopup->GetId(), c.nExpectedId) << "type " << c.nType;
        // The bar counts its button A and the popup control; whatever the popup holds belongs to
        // the popup's own bar.
        EXPECT_EQ(fixture.Controls().GetCount(), 2);
        CKitCommandBar* pBar = pPopup->GetCommandBar();
        ASSERT_NE(pBar, nullptr) << "type " << c.nType << " id " << c.nId;
        EXPECT_NE(dynamic_cast<CKitPopupBar*>(pBar), nullptr);
        EXPECT_EQ(pBar->GetControls()->GetCount(), 0);
    }
}

TEST(KitControls, RemoveReleasesTheControlAndDetachesIt)
{
    ToolBarFixture fixture({L"A", L"B", L"C"});
    CKitControls& controls = fixture.Controls();
    CKitControl* pB = controls.GetAt(1);
    // Remove gives up the collection's reference. Without this one the control could be destroyed
    // before the checks below read it.
    pB->InternalAddRef();  // the test's own reference
    controls.Remove(pB);
    // The one reference left is the test's own, released at the end.
    EXPECT_EQ(pB->m_dwRef, 1u);
    EXPECT_EQ(pB->GetParent(), nullptr);
    EXPECT_EQ(pB->GetControls(), nullptr);
    EXPECT_EQ(Captions(controls), L"AC");
    // C moved down from index 2 when B left.
    EXPECT_EQ(controls.GetAt(1)->GetIndex(), 1);
    // Indexes outside the collection, on either side, are ignored.
    controls.Remove(7);
    controls.Remove(-1);
    EXPECT_EQ(controls.GetCount(), 2);
    pB->InternalRelease();
}

TEST(KitControls, FindControlByTypeIdAndVisibility)
{
    ToolBarFixture fixture({L"A", L"B", L"C"});
    CKitControls& controls = fixture.Controls();
    controls.GetAt(0)->m_nId = 100;
    // Two controls share the id, so the search has to choose: the first match wins unless it is
    // hidden and only visible ones are wanted.
    controls.GetAt(1)->m_nId = 100;
    controls.GetAt(0)->SetHideFlags(kHideByProgram);
    EXPECT_EQ(controls.FindControl(100), controls.GetAt(0));
    // Type 0 matches any type, as id -1 below matches any id. The third argument TRUE passes over
    // the hidden A, so B is found.
    EXPECT_EQ(controls.FindControl(0, 100, TRUE, FALSE), controls.GetAt(1));
    EXPECT_EQ(controls.FindControl(kControlLabel, -1, FALSE, FALSE), nullptr);
    EXPECT_EQ(controls.FindControl(kControlButton, -1, FALSE, FALSE), controls.GetAt(0));
}

struct NavigationCase
{
    int nStart;
    int nStep;
    int nExpected;
};

TEST(KitControls, KeyboardNavigationSkipsHiddenAndFlaggedControlsAndWrapsOnce)
{
    // A B(hidden) C(no keyboard) D(personalized) E
    ToolBarFixture fixture({L"A", L"B", L"C", L"D", L"E"});
    CKitControls& controls = fixture.Controls();
    controls.GetAt(1)->SetHideFlags(kHideByProgram);
    controls.GetAt(2)->SetFlags(kControlFlagNoKeyboard);
    controls.GetAt(3)->SetHideFlags(kHideRarelyUsed);
    // From A at 0, one step forward passes B, C and D and lands on E at 4; one step back wraps to
    // the same E. Start -1 stands outside the row, so it leads to the first control going forward
    // and to the last going back.
    const NavigationCase cases[] = {
        {0, 1, 4},    // over hidden, flagged and personalized
        {4, 1, 0},    // wraps round the end
        {0, -1, 4},   // wraps round the start
        {-1, 1, 0},   // from before the first
        {-1, -1, 4},  // from after the last
    };
    for (const NavigationCase& c : cases)
        EXPECT_EQ(controls.GetNextIndex(c.nStart, c.nStep), c.nExpected) << c.nStart << " by " << c.nStep;
    // Personalized controls are reached when asked, flagged ones too.
    EXPECT_EQ(controls.GetNextIndex(0, 1, FALSE, FALSE, FALSE), 2);
    // D is hidden only as rarely used, so this call returns it. B, hidden by the program, was
    // skipped by the call above even with all three arguments FALSE.
    EXPECT_EQ(controls.GetNextIndex(2, 1, TRUE, FALSE, FALSE), 3);

    // Only one navigable control: coming round returns the start.
    for (int i : {1, 2, 3, 4})
        controls.GetAt(i)->SetHideFlags(kHideByProgram);
    // The search ends after one round, so a lone control is its own successor.
    EXPECT_EQ(controls.GetNextIndex(0, 1), 0);
    controls.GetAt(0)->SetHideFlags(kHideByProgram);
    // With nothing to navigate to, the start value comes back; from -1 a caller therefore gets -1,
    // which is no valid index. An empty collection behaves the same.
    EXPECT_EQ(controls.GetNextIndex(-1, 1), -1);
    CKitControls empty;
    EXPECT_EQ(empty.GetNextIndex(-1, 1), -1);
}

TEST(KitControls, OriginalSetIgnoresTemporaryControlsAndState)
{
    ToolBarFixture fixture({L"A", L"B"});
    CKitControls& controls = fixture.Controls();
    EXPECT_TRUE(controls.IsChanged()) << "no original set yet";
    // The last argument marks the control as temporary and index -1 appends it. It is left out of
    // the original set, which therefore counts 2 and not 3.
    controls.Add(kControlButton, 0, CString(), -1, TRUE)->SetCaption(L"generated");
    controls.CreateOriginalControls();
    EXPECT_EQ(controls.GetOriginalControls()->GetCount(), 2);
    EXPECT_FALSE(controls.IsChanged());

    // This temporary control pushes B from index 1 to 2, and the sets still compare equal, so they
    // are not matched by plain position.
    controls.Add(kControlButton, 0, CString(), 1, TRUE);
    controls.GetAt(0)->SetChecked(TRUE);
    // Hiding by the program or for lack of room is passing state, like the check mark and the
    // rectangle. Hiding by the user, below, is a customization and counts as a change.
    controls.GetAt(0)->SetHideFlags(kHideByProgram | kHideNoRoom);
    controls.GetAt(0)->SetRect(CRect(1, 2, 3, 4));
    EXPECT_FALSE(controls.IsChanged());

    controls.GetAt(0)->SetHideFlags(kHideByUser);
    EXPECT_TRUE(controls.IsChanged());
    // The user's hiding is taken back first, so the custom caption is the difference being tested.
    controls.GetAt(0)->SetHideFlags(0);
    controls.GetAt(0)->m_strCustomCaption = L"Mine";
    EXPECT_TRUE(controls.IsChanged());
}

TEST(KitControl, PromptAndCaptionSplitTheirTexts)
{
    CKitControlButton button;
    // The part before the line break becomes the description, the part after it the tooltip.
    button.SetPrompt(L"Saves the document\nSave");
    EXPECT_EQ(button.GetDescription(), L"Saves the document");
    EXPECT_EQ(button.GetTooltip(), L"Save");
    EXPECT_EQ(button.GetCaption(), L"Save") << "an empty caption takes the tooltip";
    // An empty prompt does not clear the tooltip set before.
    button.SetPrompt(L"");
    EXPECT_EQ(button.GetTooltip(), L"Save");
    // The caption is cut at the tab and the rest becomes the shortcut text; the mnemonic marker
    // stays in the caption.
    button.SetCaption(L"&Open\tCtrl+O");
    EXPECT_EQ(button.GetCaption(), L"&Open");
    EXPECT_EQ(button.GetShortcutText(), L"Ctrl+O");
    // The clone comes with a reference of its own, which the test must release.
    CKitControl* pClone = button.Clone(TRUE);
    EXPECT_TRUE(pClone->IsEqual(&button));
    EXPECT_EQ(pClone->GetType(), kControlButton);
    pClone->InternalRelease();
}

TEST(KitControls, CommittedLayoutHidesWhatDoesNotFitAndShowsItAgain)
{
    // Chosen before any layout, because the widths of the controls are measured by the drawing
    // style; the drawer is released at the end of the test.
    SelectCommandBarDrawingStyle(4);
    // Serves only to supply a device context for measuring text, so its small size does not limit
    // the layout.
    CPixelCanvas canvas(8, 8, RGB(255, 255, 255));
    ToolBarFixture fixture({L"One", L"Two", L"Three", L"Four"});
    CKitControls& controls = fixture.Controls();
    controls.GetAt(2)->SetBeginGroup(TRUE);
    const CRect margins(2, 2, 2, 2);

    // 1000 is more than the four captions need, so all stay in one row. The commit stores the
    // rectangles that the following checks and widths are taken from.
    const CSize wide = controls.CalcLayout(canvas.DC(), 1000, kLayoutHorzDock | kLayoutCommit, margins);
    const int nWidth = controls.GetAt(3)->GetRect().right;
    // The size returned is what the row uses, the last right edge plus the margin of 2, not the
    // 1000 offered.
    EXPECT_EQ(wide.cx, nWidth + 2);
    EXPECT_EQ(controls.CountVisible(), 4);
    EXPECT_GT(controls.GetAt(2)->GetRect().left, controls.GetAt(1)->GetRect().right) << "group gap";

    // Too narrow for the last two and never wrapping: they get "no room".
    const int nNarrow = controls.GetAt(1)->GetRect().right + 10;
    // The width offered ends 10 pixels past Two, as placed by the first layout, so Three and Four
    // do not fit.
    controls.CalcLayout(canvas.DC(), nNarrow, kLayoutHorzDock | kLayoutCommit | kLayoutNoWrap, margins);
    EXPECT_EQ(controls.GetAt(2)->GetHideFlags(), kHideNoRoom);
    EXPECT_EQ(controls.GetAt(3)->GetHideFlags(), kHideNoRoom);
    EXPECT_EQ(controls.CountVisible(), 2);
    // Passing FALSE also counts the controls that were left out for lack of room.
    EXPECT_EQ(controls.CountVisible(FALSE), 4);
    // Four still has a rectangle, but a control without room cannot be hit there.
    EXPECT_EQ(controls.HitTest(controls.GetAt(3)->GetRect().CenterPoint()), nullptr);

    // Wrapping instead: the group starts the second row.
    const CSize wrapped = controls.CalcLayout(canvas.DC(), nNarrow, kLayoutHorzDock | kLayoutCommit, margins);
    // A new commit takes back the "no room" flags of the one before, so controls reappear when the
    // layout allows it.
    EXPECT_EQ(controls.CountVisible(), 4);
    EXPECT_TRUE(controls.GetAt(2)->GetRowBreak());
    EXPECT_GT(controls.GetAt(2)->GetRect().top, controls.GetAt(0)->GetRect().bottom);
    // Once wrapped, the layout reports the full width it was given, unlike the single row above.
    EXPECT_EQ(wrapped.cx, nNarrow);
    EXPECT_EQ(controls.HitTest(controls.GetAt(3)->GetRect().CenterPoint()), controls.GetAt(3));
    ReleaseCommandBarDrawer();
}
