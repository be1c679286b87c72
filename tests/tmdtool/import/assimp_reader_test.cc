// SPDX-License-Identifier: GPL-3.0-or-later
// The triangles a scene's nodes would make, counted before any is made.
#include "tmdtool/import/assimp_reader.h"

#include <assimp/scene.h>
#include <gtest/gtest.h>

#include "tmdtool/failure_of.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool::import {
namespace {

// A scene of one mesh of `faces` faces; the test links its nodes, and Release takes them
// apart again so that each is deleted once, whatever lists it.
class HandMadeScene {
 public:
  explicit HandMadeScene(unsigned faces) {
    scene_.mNumMeshes = 1;
    scene_.mMeshes = new aiMesh* [1] { new aiMesh };
    scene_.mMeshes[0]->mNumFaces = faces;
  }
  ~HandMadeScene() {
    for (aiNode* node : nodes_) {
      node->mNumChildren = 0;
      delete node;
    }
    scene_.mRootNode = nullptr;
    scene_.mMeshes[0]->mNumFaces = 0;
  }

  aiNode* Node(std::vector<aiNode*> children, bool mesh) {
    aiNode* node = nodes_.emplace_back(new aiNode);
    node->mNumChildren = static_cast<unsigned>(children.size());
    node->mChildren = new aiNode*[children.size() + 1];
    std::copy(children.begin(), children.end(), node->mChildren);
    if (mesh) {
      node->mNumMeshes = 1;
      node->mMeshes = new unsigned[1]{0};
    }
    return node;
  }

  aiScene& scene() { return scene_; }

 private:
  aiScene scene_;
  std::vector<aiNode*> nodes_;
};

TEST(AssimpReader, EveryInstanceOfAMeshIsCountedEachNodeOnce) {
  // 24 levels, each listing the one below twice, over a mesh of 3 faces: 3 * 2^24 triangles.
  HandMadeScene hand(3);
  aiNode* below = hand.Node({}, true);
  for (int level = 0; level < 24; ++level) below = hand.Node({below, below}, false);
  hand.scene().mRootNode = hand.Node({below, hand.Node({}, true)}, true);
  EXPECT_EQ(SceneTriangles(hand.scene()), (3ull << 24) + 3 + 3);
}

TEST(AssimpReader, ANodeThatHoldsItselfIsRefused) {
  HandMadeScene hand(3);
  aiNode* loop = hand.Node({}, true);
  aiNode* inner = hand.Node({loop}, false);
  loop->mNumChildren = 1;
  loop->mChildren[0] = inner;
  hand.scene().mRootNode = hand.Node({loop}, false);
  Failure failure = testing::FailureOf([&] { SceneTriangles(hand.scene()); });
  EXPECT_EQ(failure.exitStatus, kExitFailedCheck);
  EXPECT_EQ(failure.sentence, "a node holds itself");
}

}  // namespace
}  // namespace tamrosk2::tmdtool::import
