/*
 * Checks the node tree: default values, order of children, tags, handles, entering and leaving the
 * stage, and the geometry of transforms. Plain property tests use nodes on the stack, while tests
 * of life span hang nodes under a staged scene and step the clock. Adding a child passes ownership
 * to the parent and returns a raw pointer. That pointer stays usable after removal from a running
 * scene until the next frame step ends, which several tests rely on.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineFixture.hpp"
#include "engine/Action.hpp"
#include "engine/GridNode.hpp"
#include "engine/Menu.hpp"
#include "engine/Node.hpp"
#include "engine/TextLabel.hpp"

using namespace engine;
using enginetest::EngineTest;

using NodeTest = EngineTest;

TEST_F(NodeTest, Defaults) {
    Node node;
    EXPECT_EQ(node.tag(), NoTag);
    EXPECT_TRUE(node.isVisible());
    EXPECT_EQ(node.opacity(), 255);
    EXPECT_EQ(node.scaleX(), 1.0f);
    EXPECT_EQ(node.rotation(), 0.0f);
    EXPECT_EQ(node.localZOrder(), 0);
    EXPECT_FALSE(node.isRunning());
}

TEST_F(NodeTest, PicturesLabelsAndItemsAnchorAtTheCentreContainersAtTheCorner) {
    const Vec2 centre{0.5f, 0.5f}, corner{0, 0};
    EXPECT_EQ(picture(10, 10)->anchorPoint(), centre);
    EXPECT_EQ(TextLabel::create("a", "f.ttf", 10)->anchorPoint(), centre);
    // An item whose pictures cannot be found is still created, and with the same anchor as one
    // that has them.
    EXPECT_EQ(ImageMenuItem::create("missing.png", "missing.png", nullptr)->anchorPoint(), centre);
    const Size window{640, 1136};
    auto scene = Scene::create();
    auto layer = std::make_unique<Layer>();
    auto grid = GridNode::create();
    auto menu = Menu::create({});
    // The casts give the list one element type; with four different pointer types the loop's list
    // could not be deduced.
    for (const Node* n : {static_cast<Node*>(scene.get()), static_cast<Node*>(layer.get()),
                          static_cast<Node*>(grid.get()), static_cast<Node*>(menu.get())}) {
        EXPECT_EQ(n->anchorPoint(), corner);
        EXPECT_EQ(n->contentSize(), window);
    }
}

TEST_F(NodeTest, ChildrenInAscendingZThenArrival) {
    Node parent;
    Node* a = parent.addChild(std::make_unique<Node>(), 2);
    Node* b = parent.addChild(std::make_unique<Node>(), 0);
    Node* c = parent.addChild(std::make_unique<Node>(), 2);
    Node* d = parent.addChild(std::make_unique<Node>(), 1);
    auto order = [&] {
        std::vector<Node*> v;
        for (const auto& ch : parent.children()) v.push_back(ch.get());
        return v;
    };
    // The first and third nodes share z 2, so arrival decides between them.
    EXPECT_EQ(order(), (std::vector<Node*>{b, d, a, c}));
    b->setLocalZOrder(3);
    // Raising z from 0 to 3 takes the node from the front of the list to its end.
    EXPECT_EQ(order(), (std::vector<Node*>{d, a, c, b}));
    EXPECT_EQ(a->parent(), &parent);
}

// Children that arrive in any order of z, and z orders changed later, read in drawing order
// wherever the children are read: the list, a tag search, removal of all from the last.
TEST_F(NodeTest, ChildrenArrivingInAnyZOrderReadInDrawingOrder) {
    Node parent;
    std::vector<std::pair<int, Node*>> expected;  // (z, node) in order of arrival
    for (int i = 0; i < 60; ++i) {
        // Gives z from -5 to 5 in scattered order: i = 0, 1, 2 yield -5, 2, -2. With 60 children
        // each of the 11 values occurs at least five times, so ties are tested too.
        const int z = (i * 7) % 11 - 5;
        expected.emplace_back(z, parent.addChild(std::make_unique<Node>(), z, z));
    }
    // Child 4 arrived with z 1 (28 % 11 = 6, minus 5) and moves to the very front, but keeps tag
    // 1.
    expected[4].second->setLocalZOrder(-9);
    expected[4].first = -9;
    // Child 50 arrived with z 4 (350 % 11 = 9, minus 5) and moves to the very end, but keeps tag
    // 4.
    expected[50].second->setLocalZOrder(9);
    expected[50].first = 9;
    // The sort must be stable, since nodes of equal z are expected in order of arrival.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Node*> order;
    for (const auto& child : parent.children()) order.push_back(child.get());
    ASSERT_EQ(order.size(), expected.size());
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], expected[i].second) << i;
    // Each child's tag is the z it arrived with.
    const auto firstTagged = [&](int tag) {
        // This searches the sorted list, so for tag 1 it finds child 4, now at z -9, ahead of the
        // nodes still at z 1. The result needs no check against the end because all 11 tags are
        // present.
        return std::find_if(expected.begin(), expected.end(),
                            [tag](const auto& e) { return e.second->tag() == tag; })
            ->second;
    };
    for (int tag = -5; tag <= 5; ++tag) EXPECT_EQ(parent.childByTag(tag), firstTagged(tag)) << tag;

    Scene* scene = stage();
    Node* holder = scene->addChild(std::make_unique<Node>());
    for (int z : {3, -1, 2, -1, 0}) holder->addChild(std::make_unique<Node>(), z);
    holder->removeAllChildren();
    EXPECT_TRUE(holder->children().empty());
}

TEST_F(NodeTest, TagsFindChildren) {
    Node parent;
    Node* tagged = parent.addChild(std::make_unique<Node>(), 0, 7);
    EXPECT_EQ(parent.childByTag(7), tagged);
    EXPECT_EQ(parent.childByTag(3), nullptr);
}

TEST_F(NodeTest, AddingAChildKeepsItsTagUnlessTheCallGivesOne) {
    Node parent;
    auto early = std::make_unique<Node>();
    early->setTag(5);
    // With no tag argument, the tag set earlier must survive; the last case below passes 9 and
    // expects it to win over 5.
    Node* keeps = parent.addChild(std::move(early), 3);
    EXPECT_EQ(keeps->tag(), 5) << "tagged before it was added with a z";
    Node* late = parent.addChild(std::make_unique<Node>(), 3);
    late->setTag(0);
    EXPECT_EQ(late->tag(), 0);
    auto replaced = std::make_unique<Node>();
    replaced->setTag(5);
    EXPECT_EQ(parent.addChild(std::move(replaced), 0, 9)->tag(), 9);
}

TEST_F(NodeTest, AHandleReadsNullOnceItsNodeIsRemovedOrGone) {
    Scene* scene = stage();
    Node* removed = scene->addChild(std::make_unique<Node>());
    NodeHandle<Node> toRemoved(removed);
    EXPECT_EQ(toRemoved.get(), removed);
    removed->runAction(sequence(delay(0.5f), removeSelf()));
    // The first step only starts the action's clock, so 30 steps carry 29 deltas and the 0.5 s
    // delay is not over until the next one.
    clock.step(30);
    EXPECT_TRUE(toRemoved) << "the delay has not run out";
    clock.step();
    EXPECT_EQ(toRemoved.get(), nullptr) << "removed itself, destroyed at the end of the frame";

    NodeHandle<Node> toChild;
    {
        auto parent = std::make_unique<Node>();
        // The handle is declared outside this scope so that it outlives the parent that owns the
        // child.
        toChild = NodeHandle<Node>(parent->addChild(std::make_unique<Node>()));
        EXPECT_TRUE(toChild);
    }
    EXPECT_FALSE(toChild) << "destroyed with its parent";
    EXPECT_FALSE(NodeHandle<Node>());
}

TEST_F(NodeTest, EnteringAndLeavingTheStagePropagate) {
    Scene* scene = stage();
    auto branch = std::make_unique<Node>();
    Node* leaf = branch->addChild(std::make_unique<Node>());
    // A parent alone does not make a node run; its branch has to be attached to a running scene.
    EXPECT_FALSE(leaf->isRunning());
    Node* b = scene->addChild(std::move(branch));
    EXPECT_TRUE(b->isRunning());
    EXPECT_TRUE(leaf->isRunning());
    Node* late = b->addChild(std::make_unique<Node>());
    EXPECT_TRUE(late->isRunning());
    b->removeFromParent();  // destroyed at the end of the next frame step
    // Reading the removed nodes is still allowed here because no frame step has run since the
    // removal.
    EXPECT_FALSE(leaf->isRunning());
    EXPECT_FALSE(late->isRunning());
    EXPECT_EQ(b->parent(), nullptr);
}

TEST_F(NodeTest, RemovedNodesLiveUntilTheEndOfTheFrameStep) {
    Scene* scene = stage();
    int destroyed = 0;
    Node* n = scene->addChild(std::make_unique<enginetest::Tracked>(&destroyed));
    n->removeFromParent();
    EXPECT_EQ(destroyed, 0);
    clock.step();
    EXPECT_EQ(destroyed, 1);
}

// The table below fills these fields by position, so changing their order means changing each row.
struct TransformCase {
    Vec2 position;
    float scaleX, scaleY, rotation;
    Vec2 anchor;
    Size size;
    Vec2 local;        // a point in the node's space
    Vec2 parentPoint;  // where it lands in the parent's space
    Rect box;          // the bounding box in the parent's space
};

TEST_F(NodeTest, TransformsAndBoundingBoxes) {
    // Second row traced: local (40, 20) less the anchor point (20, 10) is (20, 10), scaled by 2
    // and 0.5 it is (40, 5), and with the position added it lands at (140, 55).
    const TransformCase cases[] = {
        // Centre-anchored picture, no scale: the box is centred on the position.
        {{100, 50}, 1, 1, 0, {0.5f, 0.5f}, {40, 20}, {0, 0}, {80, 40}, {{80, 40}, {40, 20}}},
        // Scaled per axis.
        {{100, 50}, 2, 0.5f, 0, {0.5f, 0.5f}, {40, 20}, {40, 20}, {140, 55}, {{60, 45}, {80, 10}}},
        // A quarter turn clockwise: local +x points down on screen.
        {{0, 0}, 1, 1, 90, {0, 0}, {40, 20}, {10, 0}, {0, -10}, {{0, -40}, {20, 40}}},
        // Lower-left anchor, scale 0.5.
        {{10, 10}, 0.5f, 0.5f, 0, {0, 0}, {100, 100}, {100, 100}, {60, 60}, {{10, 10}, {50, 50}}},
    };
    for (const auto& c : cases) {
        Node n;
        n.setPosition(c.position);
        n.setScale(c.scaleX, c.scaleY);
        n.setRotation(c.rotation);
        n.setAnchorPoint(c.anchor);
        n.setContentSize(c.size);
        const Vec2 p = n.nodeToParentTransform().apply(c.local);
        EXPECT_NEAR(p.x, c.parentPoint.x, 1e-4);
        EXPECT_NEAR(p.y, c.parentPoint.y, 1e-4);
        const Rect box = n.boundingBox();
        // The box is compared by its edges, which checks origin and size together. In the
        // quarter-turn row a 40 by 20 node becomes 20 wide and 40 high, hanging below its
        // position.
        EXPECT_NEAR(box.minX(), c.box.minX(), 1e-4);
        EXPECT_NEAR(box.minY(), c.box.minY(), 1e-4);
        EXPECT_NEAR(box.maxX(), c.box.maxX(), 1e-4);
        EXPECT_NEAR(box.maxY(), c.box.maxY(), 1e-4);
    }
}

TEST_F(NodeTest, WorldAndNodeSpaceAreInverse) {
    Scene* scene = stage();
    Node* board = scene->addChild(std::make_unique<Node>());
    board->setContentSize({640, 1150});
    board->setPosition(321, 605);
    board->setScale(0.93f);
    Node* child = board->addChild(std::make_unique<Node>());
    child->setPosition(220, 895);
    const Vec2 world = child->convertToWorldSpace({0, 0});
    const Vec2 back = board->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 220, 1e-3);
    EXPECT_NEAR(back.y, 895, 1e-3);
    // The board is anchored at its centre (320, 575), so distances are scaled from there: x = 321
    // - 100 * 0.93 = 228, and y = 605 + 320 * 0.93 = 902.6.
    EXPECT_NEAR(world.x, 321 + (220 - 320) * 0.93f, 1e-3);
    EXPECT_NEAR(world.y, 605 + (895 - 575) * 0.93f, 1e-3);
}
