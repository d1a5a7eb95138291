/*
 * Checks the class names read from live objects, without their namespaces, and the screen name
 * read from a scene.
 */
#include <gtest/gtest.h>

#include "EngineFixture.hpp"
#include "engine/ClassName.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"

namespace {

using enginetest::EngineTest;

struct TopLevelScreen : engine::Layer {};

}  // namespace

namespace outer::inner {

struct Nested : engine::Node {};

template <class T>
struct Holder : engine::Node {};

}  // namespace outer::inner

namespace {

using ClassNameTest = EngineTest;

TEST_F(ClassNameTest, NamesTheDynamicTypeWithoutItsNamespaces) {
    const auto drawn = picture(4, 4);
    // The reference is to Node while the object is a Picture, so the name has to come from the
    // dynamic type.
    const engine::Node& asNode = *drawn;
    EXPECT_EQ(engine::classNameOf(asNode), "Picture");
    EXPECT_EQ(engine::classNameOf(outer::inner::Nested{}), "Nested");
    EXPECT_EQ(engine::classNameOf(TopLevelScreen{}), "TopLevelScreen")
        << "an unnamed namespace is a namespace too";
    EXPECT_EQ(engine::classNameOf(outer::inner::Holder<outer::inner::Nested>{}),
              "Holder<outer::inner::Nested>")
        << "template arguments keep theirs";
}

TEST_F(ClassNameTest, AScreenIsTheFirstChildOfItsScene) {
    auto scene = engine::Scene::create();
    // A scene without children has no screen name. With two children, the first one added decides
    // it.
    EXPECT_EQ(engine::screenNameOf(*scene), std::nullopt);
    scene->addChild(std::make_unique<TopLevelScreen>());
    scene->addChild(std::make_unique<engine::Node>());
    EXPECT_EQ(engine::screenNameOf(*scene), "TopLevelScreen");
}

}  // namespace
