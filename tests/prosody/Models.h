#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>

#include "engine/prosody/DurationModel.h"
#include "engine/prosody/ToneModel.h"
#include "tests/prosody/Utterance.h"

// Model objects for the tests, destroyed as the engine destroys them.

namespace snv::prosodytest {

struct DestroyModel {
  void operator()(CMSegObject* model) const { model->Destroy(); }
};
template <class Model>
using Owned = std::unique_ptr<Model, DestroyModel>;

template <class Model>
Owned<Model> Make() {
  return Owned<Model>(new Model());
}

// A duration model whose tree is one leaf of value 0 and whose vowels are
// the phones named.
inline Owned<CMSegDuration> VowelModel(std::initializer_list<std::string_view> vowels) {
  Owned<CMSegDuration> model = Make<CMSegDuration>();
  for (std::string_view vowel : vowels) {
    DurationPhone phone;
    phone.classFlags = CMSegDuration::VowelFlag;
    model->SetPhone(Code(vowel), phone);
  }
  model->SetTree({DurationNode{0, 7 << 13, duration_node::NoChild, duration_node::NoChild}});
  return model;
}

}  // namespace snv::prosodytest
