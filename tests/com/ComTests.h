// The groups of the test container.
#pragma once

// Declares each group as a function without parameters or result, the form CTestGroup::run holds,
// so a group can tell its outcome only through the checks it reports.
void TestModuleAndFactories();
void TestNamesAndTypeLibrary();
void TestTypeLibraryVersions();
void TestVersion10ByDispId();
void TestOfficesAndReadings();
void TestProperties();
void TestInvokeErrors();
void TestInitialize();
void TestLookups();
void TestDamagedDataFile();
void TestFullAddress();
void TestDialogs();
void TestPersistence();
void TestOleIdentity();
void TestInPlaceActivation();
void TestPropertyPageAndResources();
void TestRegistryEntries();
void TestOlderTypeLibrary();
void TestUnregistered();
