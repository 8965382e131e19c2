# The test executables each link the large static libraries; GNU ld spends
# most of a link reading them. The first of mold, lld and gold that works
# links instead (gold comes with binutils); without any, GNU ld does.
option(FOLIOSET_FAST_LINKER "Link with mold, lld or gold when one is present" ON)
if(FOLIOSET_FAST_LINKER)
  include(CheckLinkerFlag)
  foreach(linker mold lld gold)
    check_linker_flag(CXX "-fuse-ld=${linker}" FOLIOSET_LINKER_${linker})
    if(FOLIOSET_LINKER_${linker})
      add_link_options(-fuse-ld=${linker})
      break()
    endif()
  endforeach()
endif()
