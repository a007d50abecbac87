# Fails when a test source uses Qt Test's QVERIFY/QCOMPARE/QTRY_* macros: under GoogleTest a
# failing one returns from the test body without failing the test. Wait with
# ASSERT_TRUE(QTest::qWaitFor(...)) and check with EXPECT_*/ASSERT_* instead.
file(GLOB_RECURSE sources LIST_DIRECTORIES false "${ROOT}/*/tests/*.cpp" "${ROOT}/*/tests/*.h"
     "${ROOT}/*/*/tests/*.cpp" "${ROOT}/*/*/tests/*.h" "${ROOT}/*/*/*/tests/*.cpp" "${ROOT}/*/*/*/tests/*.h")
set(found "")
foreach(source IN LISTS sources)
  if(source MATCHES "/build/")
    continue()
  endif()
  file(STRINGS "${source}" lines REGEX "(QVERIFY|QCOMPARE|QTRY_[A-Z_]+)[ ]*\\(")
  if(lines)
    file(RELATIVE_PATH rel "${ROOT}" "${source}")
    string(APPEND found "  ${rel}\n")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "Qt Test check macros do not fail a GoogleTest test; use ASSERT_TRUE(QTest::qWaitFor(...)) and EXPECT_* in:\n${found}")
endif()
