// Persistent listeners belong to the tree and follow its clones; run-time ones stay behind.
#include <gtest/gtest.h>

#include "engine/core/listener_event.h"
#include "engine/core/safe_call.h"
#include "engine/core/world.h"

namespace eng {
namespace {

class ClickButton : public Component {
 public:
  ListenerEvent<> onClick;
  void Click() { SafeCall(onClick); }
};

class ListCell : public Component {
 public:
  int clicks = 0;
  void OnCellClicked() { ++clicks; }
};

struct Counter {
  int hits = 0;
  void Hit() { ++hits; }
};

TEST(ListenerEventTest, AClonedCellsPersistentListenerCallsTheCloneAndRunTimeOnesAreNotCopied) {
  World world;
  // The template cell: the button on a child is bound to the cell's own method.
  GameObject* cellGo = world.CreateGameObject("cell");
  auto* cell = cellGo->AddComponent<ListCell>();
  GameObject* buttonGo = world.CreateGameObject("button", cellGo->transform());
  auto* button = buttonGo->AddComponent<ClickButton>();
  button->onClick.AddPersistentListener(cell, "OnCellClicked", &ListCell::OnCellClicked);
  // An outside target stays the same object in every clone.
  GameObject* screenGo = world.CreateGameObject("screen");
  auto* screenCell = screenGo->AddComponent<ListCell>();
  button->onClick.AddPersistentListener(screenCell, "OnCellClicked", &ListCell::OnCellClicked);
  Counter runTime;
  button->onClick.AddListener(HandlerKey::Of("template-runtime"), [&] { runTime.Hit(); });

  GameObject* cloneGo = world.Instantiate(cellGo);
  auto* clonedCell = cloneGo->GetComponent<ListCell>();
  auto* clonedButton = cloneGo->transform()->Find("button")->gameObject()->GetComponent<ClickButton>();
  ASSERT_NE(clonedButton, button);
  ASSERT_EQ(clonedButton->onClick.persistentListenerCount(), 2);
  EXPECT_EQ(clonedButton->onClick.GetPersistentTarget(0), clonedCell);
  EXPECT_EQ(clonedButton->onClick.GetPersistentTarget(1), screenCell);
  EXPECT_EQ(clonedButton->onClick.GetPersistentMethodName(0), "OnCellClicked");
  EXPECT_EQ(clonedButton->onClick.runtimeListenerCount(), 0u);

  clonedButton->Click();
  EXPECT_EQ(clonedCell->clicks, 1);
  EXPECT_EQ(cell->clicks, 0);
  EXPECT_EQ(screenCell->clicks, 1);
  EXPECT_EQ(runTime.hits, 0);

  // Removing the run-time listeners keeps the persistent ones.
  clonedButton->onClick.AddListener(HandlerKey::Of("clone-runtime"), [&] { runTime.Hit(); });
  clonedButton->Click();
  EXPECT_EQ(runTime.hits, 1);
  clonedButton->onClick.RemoveAllListeners();
  clonedButton->Click();
  EXPECT_EQ(runTime.hits, 1);
  EXPECT_EQ(clonedCell->clicks, 3);

  // The template still has its own run-time listener and calls its own cell.
  button->Click();
  EXPECT_EQ(runTime.hits, 2);
  EXPECT_EQ(cell->clicks, 1);

  // A target that is gone is skipped; the others still run.
  world.DestroyImmediate(screenGo);
  clonedButton->Click();
  EXPECT_EQ(clonedCell->clicks, 4);
  EXPECT_EQ(clonedButton->onClick.GetPersistentTarget(1), nullptr);
}

}  // namespace
}  // namespace eng
