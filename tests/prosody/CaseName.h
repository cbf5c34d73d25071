#pragma once

#include <gtest/gtest.h>

#include <string>

namespace snv::prosodytest {

// Names the instances of a table by the `name` of their case.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

}  // namespace snv::prosodytest
