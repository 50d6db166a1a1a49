// The Python extension tavesk._tavesk: Python's str and exceptions on one side, the dictionary's
// controls (PythonDictionary.h) on the other. The package tavesk re-exports what is here.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "PythonDictionary.h"
#include "platform/Codepage.h"
#include "platform/Utf8.h"

namespace py = pybind11;

namespace {

// The UTF-8 of a ready str, from its own characters: a str never changes, so this needs no GIL
// while a reference is held. A lone surrogate comes out as bytes that are no UTF-8, which the
// conversion to code page 932 reads as "?", as it does a character it cannot hold.
void Utf8Of(PyObject* text, std::string& out) {
    const auto n = static_cast<std::size_t>(PyUnicode_GET_LENGTH(text));
    const void* data = PyUnicode_DATA(text);
    if (PyUnicode_IS_ASCII(text)) {
        out.assign(static_cast<const char*>(data), n);
        return;
    }
    const int kind = PyUnicode_KIND(text);
    out.clear();
    out.reserve(n * 3);
    for (std::size_t k = 0; k < n; ++k) AppendUtf8(PyUnicode_READ(kind, data, k), out);
}

[[noreturn]] void RaiseNotStr(const py::handle& value, const char* what) {
    throw py::type_error(std::string(what) + " must be str, not " +
                         std::string(py::str(py::type::handle_of(value).attr("__name__"))));
}

// The UTF-8 of a str argument; TypeError for anything else (None, bytes, numbers).
std::string TextArgument(const py::handle& value, const char* what) {
    if (!PyUnicode_Check(value.ptr())) RaiseNotStr(value, what);
    if (PyUnicode_READY(value.ptr()) < 0) throw py::error_already_set();
    std::string utf8;
    Utf8Of(value.ptr(), utf8);
    return utf8;
}

// The warning class, set by RegisterExceptions during import and used by WarnLost. It holds a
// reference of its own that is not given back, so the class outlives even the removal of the
// module's attribute.
PyObject* g_pUnmappableWarning = nullptr;

// Issues at most one warning a call, however many addresses lost characters. It calls into Python,
// so the GIL must be held: callers that release it take it back first.
void WarnLost(std::size_t nLost) {
    if (nLost == 0) return;
    const std::string message =
        nLost == 1 ? std::string(
                         "an address held a character that code page 932 cannot hold and "
                         "that has no substitute; it was read as \"?\"")
                   : std::to_string(nLost) +
                         " addresses held characters that code page 932 cannot hold and that "
                         "have no substitute; they were read as \"?\"";
    // A negative return means that the warning filters turned the warning into an exception. That
    // exception is already set, so it is thrown on, and the caller gets it in place of the
    // results.
    if (PyErr_WarnEx(g_pUnmappableWarning, message.c_str(), 2) < 0) throw py::error_already_set();
}

// Serves both the constructor and unpickling. A pickle carries only the path, so loading one opens
// the files again, for example in a worker process.
std::shared_ptr<CPythonDictionary> OpenDictionary(const py::object& path) {
    std::string chosen;
    if (path.is_none()) {
        chosen = ChooseDictionaryPath();
    } else {
        // os.fspath lets pathlib.Path and other path-like objects through and raises TypeError for
        // things like numbers. The result is copied into a std::string here because no Python
        // object may be touched once the GIL is released.
        chosen = py::str(py::module_::import("os").attr("fspath")(path));
    }
    // Other Python threads can run while the files are opened. The destructor takes the GIL back
    // on an exception too, so the translators that build the Python error run with it held.
    py::gil_scoped_release release;
    return std::make_shared<CPythonDictionary>(chosen);
}

unsigned ThreadCount(const py::object& threads) {
    // hardware_concurrency may return 0 when the count is unknown; max turns that into one thread.
    if (threads.is_none()) return std::max(1u, std::thread::hardware_concurrency());
    const long n = threads.cast<long>();
    // Tested while still signed: cast to unsigned first, -1 would become a huge count and pass as
    // valid.
    if (n < 1) throw py::value_error("threads must be at least 1");
    // Requests are capped, not refused: 5000 gives 1024 threads.
    return static_cast<unsigned>(std::min(n, 1024L));
}

// The addresses of a batch, held as the caller's own str objects: the batch's threads read their
// characters without the GIL (a str never changes, and a reference of the batch's own keeps each
// alive), so nothing is copied while other Python threads wait.
class CTexts {
public:
    explicit CTexts(const py::handle& texts) {
        // A str is iterable too, by its characters: surely a mistake here.
        if (PyUnicode_Check(texts.ptr()) || PyBytes_Check(texts.ptr())) {
            throw py::type_error("texts must be an iterable of str, not a single string");
        }
        if (IsObjectArray(texts)) {
            // A column of a pandas frame: the array's own pointers, with no list made of them.
            const auto array = py::reinterpret_borrow<py::array>(texts);
            m_keep = array;
            const auto n = static_cast<std::size_t>(array.shape(0));
            const auto stride = array.strides(0);
            const char* data = static_cast<const char*>(array.data());
            m_items.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                std::memcpy(&m_items[i], data + static_cast<py::ssize_t>(i) * stride,
                            sizeof(PyObject*));
                if (!m_items[i]) m_items[i] = Py_None;  // numpy's empty slot
            }
        } else {
            m_keep = py::reinterpret_steal<py::object>(
                PySequence_Fast(texts.ptr(), "texts must be an iterable of str"));
            if (!m_keep) throw py::error_already_set();
            PyObject** items = PySequence_Fast_ITEMS(m_keep.ptr());
            m_items.assign(items, items + PySequence_Fast_GET_SIZE(m_keep.ptr()));
        }
        for (PyObject* item : m_items) {
            if (!PyUnicode_Check(item)) RaiseNotStr(item, "address");
            if (PyUnicode_READY(item) < 0) throw py::error_already_set();
        }
        // Another Python thread may change the caller's list while the batch runs.
        for (PyObject* item : m_items) Py_INCREF(item);
    }
    // Under the GIL, as every caller destroys it.
    ~CTexts() {
        for (PyObject* item : m_items) Py_DECREF(item);
    }
    CTexts(const CTexts&) = delete;
    CTexts& operator=(const CTexts&) = delete;

    std::size_t Size() const { return m_items.size(); }
    PyObject* Item(std::size_t i) const { return m_items[i]; }

    // The UTF-8 of text i. Needs no GIL.
    void Utf8(std::size_t i, std::string& out) const { Utf8Of(m_items[i], out); }

private:
    // A one-dimensional numpy array of objects; numpy itself is not imported to find out.
    static bool IsObjectArray(const py::handle& texts) {
        if (std::string_view(Py_TYPE(texts.ptr())->tp_name) != "numpy.ndarray") return false;
        const auto array = py::reinterpret_borrow<py::array>(texts);
        return array.ndim() == 1 && array.dtype().kind() == 'O';
    }

    py::object m_keep;  // what holds the items alive: the array, or the list made of the iterable
    std::vector<PyObject*> m_items;
};

std::vector<CResolvedText> ResolveTexts(CPythonDictionary& dictionary, const CTexts& texts,
                                        const py::object& threads) {
    const unsigned nThreads = ThreadCount(threads);
    std::size_t nLost = 0;
    std::vector<CResolvedText> results;
    {
        py::gil_scoped_release release;
        results = dictionary.ResolveMany(
            texts.Size(), [&texts](std::size_t i, std::string& utf8) { texts.Utf8(i, utf8); },
            nThreads, nLost);
    }
    WarnLost(nLost);
    return results;
}

// The length is passed explicitly because a string_view need not end in a NUL. The bytes must be
// valid UTF-8, or Python's decoder fails.
py::str Str(std::string_view utf8) { return py::str(utf8.data(), utf8.size()); }

// A new reference to a str of utf8.
PyObject* NewStr(std::string_view utf8) {
    PyObject* object =
        PyUnicode_DecodeUTF8(utf8.data(), static_cast<Py_ssize_t>(utf8.size()), "replace");
    if (!object) throw py::error_already_set();
    return object;
}

// New references to the few match levels, each str made once a batch.
class CMatchStrs {
public:
    PyObject* Make(std::string_view utf8) {
        for (auto& [text, object] : m_made) {
            if (text == utf8) {
                Py_INCREF(object.ptr());
                return object.ptr();
            }
        }
        if (m_made.size() >= kMostLevels) return NewStr(utf8);
        m_made.emplace_back(std::string(utf8), Str(utf8));
        Py_INCREF(m_made.back().second.ptr());
        return m_made.back().second.ptr();
    }

private:
    static constexpr std::size_t kMostLevels = 8;
    std::vector<std::pair<std::string, py::str>> m_made;
};

// A row's first four results decoded into the code units that Python keeps a str in, so that
// under the GIL a str is an allocation and a copy. Every character that code page 932 holds is
// in the Basic Multilingual Plane; a field with any other falls back to decoding its UTF-8.
class CReadyRow {
public:
    static constexpr std::size_t kFields = 4;

    void Prepare(const CResolvedText& r) {
        const std::string_view fields[kFields] = {r.PostCode(), r.Address1(), r.Address2(),
                                                  r.Barcode()};
        m_units.clear();
        for (std::size_t f = 0; f < kFields; ++f) {
            m_maxChar[f] = Decode(fields[f]);
            m_ends[f] = static_cast<std::uint32_t>(m_units.size());
        }
    }

    // A new reference to field f's str; utf8 is the field as it was prepared.
    PyObject* NewField(std::size_t f, std::string_view utf8) const {
        if (m_maxChar[f] > 0xFFFF) return NewStr(utf8);
        const std::uint32_t begin = f == 0 ? 0 : m_ends[f - 1];
        const auto n = static_cast<Py_ssize_t>(m_ends[f] - begin);
        PyObject* object = PyUnicode_New(n, m_maxChar[f]);
        if (!object) throw py::error_already_set();
        const char16_t* units = m_units.data() + begin;
        if (PyUnicode_KIND(object) == PyUnicode_1BYTE_KIND) {
            Py_UCS1* out = PyUnicode_1BYTE_DATA(object);
            for (Py_ssize_t i = 0; i < n; ++i) out[i] = static_cast<Py_UCS1>(units[i]);
        } else {
            std::memcpy(PyUnicode_2BYTE_DATA(object), units, static_cast<std::size_t>(n) * 2);
        }
        return object;
    }

private:
    // Appends utf8's characters (valid UTF-8: it comes from the control's conversion) and
    // answers the largest; above 0xFFFF when one lies outside the plane.
    Py_UCS4 Decode(std::string_view utf8) {
        Py_UCS4 maxChar = 0;
        for (std::size_t i = 0; i < utf8.size();) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            Py_UCS4 c = lead;
            std::size_t length = 1;
            if (lead >= 0xF0) {
                return 0x10FFFF;
            } else if (lead >= 0xE0 && i + 2 < utf8.size()) {
                c = ((lead & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
                length = 3;
            } else if (lead >= 0xC0 && i + 1 < utf8.size()) {
                c = ((lead & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
                length = 2;
            } else if (lead >= 0x80) {
                return 0x10FFFF;  // not from the conversion: let Python's decoder judge it
            }
            m_units.push_back(static_cast<char16_t>(c));
            maxChar = std::max(maxChar, c);
            i += length;
        }
        return maxChar;
    }

    std::u16string m_units;
    std::array<std::uint32_t, kFields> m_ends{};
    std::array<Py_UCS4, kFields> m_maxChar{};
};

// Runs work(begin, end) over [0, n) in slices on nThreads threads.
void ParallelFor(std::size_t n, unsigned nThreads,
                 const std::function<void(std::size_t, std::size_t)>& work) {
    const std::size_t slice = std::max<std::size_t>(1024, (n + nThreads - 1) / nThreads);
    std::vector<std::thread> threads;
    for (std::size_t begin = slice; begin < n; begin += slice) {
        threads.emplace_back(work, begin, std::min(n, begin + slice));
    }
    work(0, std::min(n, slice));
    for (std::thread& thread : threads) thread.join();
}

// One column of results: a list, or a numpy array of objects for the pandas helpers (which would
// otherwise copy the list into one).
class CColumn {
public:
    CColumn(std::size_t n, bool asArray) {
        if (asArray) {
            m_object =
                py::array(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(n)});
            m_pSlots =
                static_cast<PyObject**>(py::reinterpret_borrow<py::array>(m_object).mutable_data());
        } else {
            m_object = py::list(static_cast<py::ssize_t>(n));
            m_pSlots = PySequence_Fast_ITEMS(m_object.ptr());
        }
    }
    // Puts a new reference into the empty slot i.
    void Set(std::size_t i, PyObject* value) { m_pSlots[i] = value; }
    const py::object& Object() const { return m_object; }

private:
    py::object m_object;
    PyObject** m_pSlots;
};

// The columns postcode, address1, address2, barcode, match, for the pandas and Dask helpers: the
// rows are resolved and their values decoded without the GIL, and no object is made for a row,
// only its five values, in one pass at the end.
py::tuple ResolveColumns(CPythonDictionary& dictionary, const py::handle& items,
                         const py::object& threads, bool asArrays) {
    const CTexts texts(items);
    const std::vector<CResolvedText> results = ResolveTexts(dictionary, texts, threads);
    const std::size_t n = results.size();
    std::vector<CReadyRow> ready(n);
    {
        py::gil_scoped_release release;
        ParallelFor(n, ThreadCount(threads), [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) ready[i].Prepare(results[i]);
        });
    }
    std::vector<CColumn> columns;
    for (std::size_t f = 0; f < 5; ++f) columns.emplace_back(n, asArrays);
    CMatchStrs matchStrs;
    for (std::size_t i = 0; i < n; ++i) {
        const CResolvedText& r = results[i];
        columns[0].Set(i, ready[i].NewField(0, r.PostCode()));
        columns[1].Set(i, ready[i].NewField(1, r.Address1()));
        columns[2].Set(i, ready[i].NewField(2, r.Address2()));
        columns[3].Set(i, ready[i].NewField(3, r.Barcode()));
        columns[4].Set(i, matchStrs.Make(r.Match()));
    }
    return py::make_tuple(columns[0].Object(), columns[1].Object(), columns[2].Object(),
                          columns[3].Object(), columns[4].Object());
}

// Resolution, written against the C API rather than as a pybind11 class: resolve_many makes one
// a row while holding the GIL, and this is the part of a batch that does not run in parallel, so
// making one must cost little more than its allocation. Its five values become str only when
// asked for.
struct CResolutionObject {
    PyObject_HEAD CResolvedText text;
    PyObject* input;       // the address as given, a str, for explain()
    PyObject* dictionary;  // the Dictionary that resolved it
};

PyTypeObject* g_pResolutionType = nullptr;

// A new Resolution of text, resolved from input by dictionary; nullptr with an error set when
// out of memory.
PyObject* NewResolution(CResolvedText&& text, PyObject* input, PyObject* dictionary) {
    auto* self = PyObject_New(CResolutionObject, g_pResolutionType);
    if (!self) return nullptr;
    new (&self->text) CResolvedText(std::move(text));
    Py_INCREF(input);
    self->input = input;
    Py_INCREF(dictionary);
    self->dictionary = dictionary;
    return reinterpret_cast<PyObject*>(self);
}

void DeallocResolution(PyObject* object) {
    auto* self = reinterpret_cast<CResolutionObject*>(object);
    PyTypeObject* type = Py_TYPE(object);
    self->text.~CResolvedText();
    Py_DECREF(self->input);
    Py_DECREF(self->dictionary);
    type->tp_free(object);
    Py_DECREF(type);
}

const CResolutionObject& ResolutionOf(const py::handle& object) {
    if (!PyObject_TypeCheck(object.ptr(), g_pResolutionType)) {
        throw py::type_error("a Resolution is expected");
    }
    return *reinterpret_cast<const CResolutionObject*>(object.ptr());
}

std::string_view ResolutionField(const CResolvedText& text, std::intptr_t field) {
    switch (field) {
        case 0:
            return text.PostCode();
        case 1:
            return text.Address1();
        case 2:
            return text.Address2();
        case 3:
            return text.Barcode();
        default:
            return text.Match();
    }
}

PyObject* GetResolutionField(PyObject* object, void* closure) {
    const std::string_view value =
        ResolutionField(reinterpret_cast<CResolutionObject*>(object)->text,
                        reinterpret_cast<std::intptr_t>(closure));
    return PyUnicode_DecodeUTF8(value.data(), static_cast<Py_ssize_t>(value.size()), "replace");
}

int ResolutionIsTrue(PyObject* object) {
    return reinterpret_cast<CResolutionObject*>(object)->text.PostCode().empty() ? 0 : 1;
}

PyObject* RefuseNewResolution(PyTypeObject*, PyObject*, PyObject*) {
    PyErr_SetString(PyExc_TypeError, "a Resolution comes from Dictionary.resolve or resolve_many");
    return nullptr;
}

py::tuple ResolutionTuple(const CResolvedText& r) {
    return py::make_tuple(Str(r.PostCode()), Str(r.Address1()), Str(r.Address2()), Str(r.Barcode()),
                          Str(r.Match()));
}

void RegisterCandidate(py::module_& m) {
    py::class_<CCandidateText>(m, "Candidate",
                               "A town record that an address leaves possible when it does not "
                               "decide the code.")
        .def_property_readonly(
            "code", [](const CCandidateText& c) { return Str(c.strCode); },
            "The record's postal code, NNN-NNNN.")
        .def_property_readonly(
            "town", [](const CCandidateText& c) { return Str(c.strTown); }, "The town name.")
        .def_property_readonly(
            "note", [](const CCandidateText& c) { return Str(c.strNote); },
            "The record's note without its brackets; \"\" when it has none.")
        .def("__eq__", [](const CCandidateText& a, const CCandidateText& b) { return a == b; })
        .def("__repr__", [](const CCandidateText& c) {
            return py::str("Candidate(code={!r}, town={!r}, note={!r})")
                .format(Str(c.strCode), Str(c.strTown), Str(c.strNote));
        });
}

void RegisterResolution(py::module_& m) {
    static PyGetSetDef fields[] = {
        {"postcode", GetResolutionField, nullptr,
         "The 7-digit postal code; \"\" when the address resolved to none.",
         reinterpret_cast<void*>(0)},
        {"address1", GetResolutionField, nullptr, "Prefecture, municipality and town of the code.",
         reinterpret_cast<void*>(1)},
        {"address2", GetResolutionField, nullptr, "The rest of the address after address1.",
         reinterpret_cast<void*>(2)},
        {"barcode", GetResolutionField, nullptr,
         "The customer-barcode string; \"\" for a code that takes none.",
         reinterpret_cast<void*>(3)},
        {"match", GetResolutionField, nullptr,
         "How far the address matched: none, prefecture, municipality, undecided (the town is "
         "known, its code is not), town, number or building.",
         reinterpret_cast<void*>(4)},
        {nullptr, nullptr, nullptr, nullptr, nullptr}};
    static const char doc[] =
        "The results of resolving one free-text address, as the control's szPostCode, "
        "szAddress1, szAddress2, szBarcode and match level.";
    static PyType_Slot slots[] = {{Py_tp_dealloc, reinterpret_cast<void*>(DeallocResolution)},
                                  {Py_tp_getset, fields},
                                  {Py_nb_bool, reinterpret_cast<void*>(ResolutionIsTrue)},
                                  {Py_tp_new, reinterpret_cast<void*>(RefuseNewResolution)},
                                  {Py_tp_doc, const_cast<char*>(doc)},
                                  {0, nullptr}};
    static PyType_Spec resolutionType = {"tavesk.Resolution", sizeof(CResolutionObject), 0,
                                         Py_TPFLAGS_DEFAULT, slots};
    g_pResolutionType = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&resolutionType));
    if (!g_pResolutionType) throw py::error_already_set();
    py::object type =
        py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(g_pResolutionType));
    m.attr("Resolution") = type;

    // The rest are rarely called: pybind11 functions, with its conversions and error translation.
    const py::object property = py::module_::import("builtins").attr("property");
    type.attr("candidates") = property(
        py::cpp_function(
            [](const py::handle& self) { return ResolutionOf(self).text.Candidates(); }),
        py::none(), py::none(),
        "At match undecided, the town's records that the address leaves possible, one a code, as "
        "Candidate (code, town, note); [] otherwise. postcode is still the answer.");
    type.attr("explain") = py::cpp_function(
        [](const py::handle& self) {
            const CResolutionObject& r = ResolutionOf(self);
            const std::string input = TextArgument(r.input, "address");
            return Str(py::handle(r.dictionary).cast<CPythonDictionary&>().Explain(input));
        },
        py::is_method(type), py::name("explain"),
        py::doc("The steps that resolving the address took, one a line."));
    type.attr("__eq__") = py::cpp_function(
        [](const py::handle& self, const py::handle& other) -> py::object {
            if (!PyObject_TypeCheck(other.ptr(), g_pResolutionType))
                return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            return py::bool_(ResolutionTuple(ResolutionOf(self).text)
                                 .equal(ResolutionTuple(ResolutionOf(other).text)));
        },
        py::is_method(type), py::name("__eq__"));
    type.attr("__hash__") = py::none();
    type.attr("__iter__") = py::cpp_function(
        [](const py::handle& self) {
            return ResolutionTuple(ResolutionOf(self).text).attr("__iter__")();
        },
        py::is_method(type), py::name("__iter__"));
    type.attr("__repr__") = py::cpp_function(
        [](const py::handle& self) {
            const CResolvedText& r = ResolutionOf(self).text;
            return py::str(
                       "Resolution(postcode={!r}, address1={!r}, address2={!r}, barcode={!r}, "
                       "match={!r})")
                .format(Str(r.PostCode()), Str(r.Address1()), Str(r.Address2()), Str(r.Barcode()),
                        Str(r.Match()));
        },
        py::is_method(type), py::name("__repr__"));
}

void RegisterExceptions(py::module_& m) {
    // The returned object is the Python class itself, kept by pybind11, so the attributes set
    // below change what callers see.
    auto& damaged = py::register_exception<CDictionaryDamaged>(m, "DictionaryError", PyExc_OSError);
    // Tracebacks then show tavesk.DictionaryError, the public name, in place of the compiled
    // module's.
    damaged.attr("__module__") = "tavesk";
    damaged.doc() =
        "The dictionary's files are there but cannot be used: damaged, cut short, or a read of "
        "them failed.";
    g_pUnmappableWarning = PyErr_NewExceptionWithDoc(
        "tavesk.UnmappableCharacterWarning",
        "An address held a character that code page 932 cannot hold and that has no substitute; "
        "the control read it as \"?\".",
        PyExc_UnicodeWarning, nullptr);
    // Setting the attribute takes a further reference; a borrowing handle leaves the global's own
    // one untouched.
    m.attr("UnmappableCharacterWarning") = py::handle(g_pUnmappableWarning);
    // pybind11 tries translators from the last registered to the first. An exception of another
    // type leaves this lambda uncaught, and the next translator gets it; that is how
    // CDictionaryDamaged reaches the one registered above.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const CDictionaryFileMissing& e) {
            // OSError(errno, text, filename) makes FileNotFoundError for ENOENT.
            py::object error = py::reinterpret_steal<py::object>(PyObject_CallFunction(
                PyExc_OSError, "isN", e.Errno(), e.what(),
                PyUnicode_DecodeFSDefaultAndSize(e.Path().data(),
                                                 static_cast<Py_ssize_t>(e.Path().size()))));
            // OSError's constructor may return a subclass chosen by errno, such as PermissionError
            // for EACCES, so the type is taken from the object. If building it failed, Python's
            // error from that attempt is already set and stands.
            if (error)
                PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
        }
    });
}

}  // namespace

PYBIND11_MODULE(_tavesk, m) {
    m.doc() = "Japanese postal codes and addresses over the tavesk dictionary (the compiled part).";
    RegisterExceptions(m);

    py::class_<CRecordText>(m, "Record", "One record of a postal code, in its parts.")
        .def_property_readonly(
            "prefecture", [](const CRecordText& r) { return Str(r.strPrefecture); },
            "The prefecture, such as 東京都.")
        .def_property_readonly(
            "municipality", [](const CRecordText& r) { return Str(r.strMunicipality); },
            "The city, ward, town or village.")
        .def_property_readonly(
            "town", [](const CRecordText& r) { return Str(r.strTown); }, "The town name.")
        .def_property_readonly(
            "note", [](const CRecordText& r) { return Str(r.strNote); },
            "The record's note without its brackets; \"\" when it has none.")
        .def_property_readonly(
            "kind", [](const CRecordText& r) { return Str(r.strKind); },
            "What holds the code: \"area\", \"office\" (a large office) or \"po-box\".")
        .def_property_readonly(
            "prefecture_kana", [](const CRecordText& r) { return Str(r.strPrefectureKana); },
            "The prefecture's reading in full-width katakana; \"\" when the dictionary keeps no "
            "readings.")
        .def_property_readonly(
            "municipality_kana", [](const CRecordText& r) { return Str(r.strMunicipalityKana); },
            "The municipality's reading, as prefecture_kana.")
        .def_property_readonly(
            "town_kana", [](const CRecordText& r) { return Str(r.strTownKana); },
            "The town's reading, as prefecture_kana; \"\" for a town without a place name.")
        .def_property_readonly(
            "office", [](const CRecordText& r) { return Str(r.strOffice); },
            "A large office's or PO box's name; \"\" for an area.")
        .def_property_readonly(
            "office_kana", [](const CRecordText& r) { return Str(r.strOfficeKana); },
            "The office name's reading in full-width katakana; \"\" for an area.")
        .def_property_readonly(
            "rest", [](const CRecordText& r) { return Str(r.strRest); },
            "An office's address after the town, as Japan Post writes it (a PO box with the box "
            "in brackets); \"\" for an area.")
        .def("__eq__", [](const CRecordText& a, const CRecordText& b) { return a == b; })
        .def("__repr__", [](const CRecordText& r) {
            // An office's three fields only where the record is an office's.
            const bool office = r.strKind != "area";
            const std::string format =
                std::string(
                    "Record(prefecture={!r}, municipality={!r}, town={!r}, note={!r}, "
                    "kind={!r}, prefecture_kana={!r}, municipality_kana={!r}, "
                    "town_kana={!r}") +
                (office ? ", office={!r}, office_kana={!r}, rest={!r})" : "){}{}{}");
            return py::str(format).format(
                Str(r.strPrefecture), Str(r.strMunicipality), Str(r.strTown), Str(r.strNote),
                Str(r.strKind), Str(r.strPrefectureKana), Str(r.strMunicipalityKana),
                Str(r.strTownKana), office ? Str(r.strOffice) : Str(""),
                office ? Str(r.strOfficeKana) : Str(""), office ? Str(r.strRest) : Str(""));
        });

    RegisterCandidate(m);
    RegisterResolution(m);

    py::class_<CPythonDictionary, std::shared_ptr<CPythonDictionary>>(
        m, "Dictionary",
        "An open postal-code dictionary (PostCode.idx and the PostCode.dat beside it).")
        .def(py::init(&OpenDictionary), py::arg("path") = py::none(),
             "Opens the dictionary at path; with none, $TAVESK_DIC, else the one of the installed "
             "tree the interpreter runs from, else the one the build wrote, else the installed "
             "one. Raises FileNotFoundError naming a missing file and "
             "DictionaryError for a damaged one.")
        .def_property_readonly(
            "path", [](const CPythonDictionary& d) { return Str(d.Path()); },
            "The path the dictionary was opened with.")
        .def(
            "address",
            [](CPythonDictionary& d, const py::object& code) -> py::object {
                const auto answer = d.Address(TextArgument(code, "code"));
                return answer ? py::object(Str(*answer)) : py::object(py::none());
            },
            py::arg("code"),
            "The address of a 7-digit postal code (one \"-\" allowed), with the first record's "
            "note in brackets; None when no record has the code.")
        .def(
            "lookup",
            [](CPythonDictionary& d, const py::object& code) {
                return d.Lookup(TextArgument(code, "code"));
            },
            py::arg("code"), "Every record of a postal code, in its parts; [] for none.")
        .def(
            "choice",
            [](CPythonDictionary& d, const py::object& text) {
                std::vector<py::str> names;
                for (const std::string& name : d.Choice(TextArgument(text, "text")))
                    names.push_back(Str(name));
                return names;
            },
            py::arg("text"),
            "The candidates one level below a partial address: the prefectures for \"\", a "
            "prefecture's municipalities, a municipality's towns.")
        .def(
            "resolve",
            [](const py::object& self, const py::object& text) {
                CPythonDictionary& d = self.cast<CPythonDictionary&>();
                bool lost = false;
                CResolvedText resolved = d.Resolve(TextArgument(text, "address"), lost);
                WarnLost(lost ? 1 : 0);
                return py::reinterpret_steal<py::object>(
                    NewResolution(std::move(resolved), text.ptr(), self.ptr()));
            },
            py::arg("text"), "Resolves one free-text address.")
        .def(
            "resolve_many",
            [](const py::object& self, const py::iterable& iterable, const py::object& threads) {
                const CTexts texts(iterable);
                std::vector<CResolvedText> results =
                    ResolveTexts(self.cast<CPythonDictionary&>(), texts, threads);
                // The one pass under the GIL: an allocation and two references a row.
                py::list out(static_cast<Py_ssize_t>(results.size()));
                for (std::size_t i = 0; i < results.size(); ++i) {
                    PyObject* r = NewResolution(std::move(results[i]), texts.Item(i), self.ptr());
                    if (!r) throw py::error_already_set();
                    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), r);
                }
                return out;
            },
            py::arg("texts"), py::arg("threads") = py::none(),
            "Resolves every address of an iterable, in order, on `threads` threads (default: one "
            "a core) without the GIL, each thread with a control of its own over the shared "
            "dictionary; the Resolution objects are made in one pass at the end.")
        .def(
            "_resolve_arrays",
            [](CPythonDictionary& d, const py::handle& texts, const py::object& threads) {
                return ResolveColumns(d, texts, threads, true);
            },
            py::arg("texts"), py::arg("threads") = py::none(),
            "resolve_columns with numpy arrays of objects for lists (the pandas helpers').")
        .def(
            "resolve_columns",
            [](CPythonDictionary& d, const py::iterable& texts, const py::object& threads) {
                return ResolveColumns(d, texts, threads, false);
            },
            py::arg("texts"), py::arg("threads") = py::none(),
            "Resolves every address of an iterable as resolve_many does and answers five lists, "
            "postcode, address1, address2, barcode and match, one value a row and no object for "
            "a row.")
        .def(
            "_time_control_loop",
            [](CPythonDictionary& d, const py::iterable& iterable, unsigned threads) {
                const CTexts items(iterable);
                std::vector<std::string> texts(items.Size());
                std::string utf8;
                for (std::size_t i = 0; i < texts.size(); ++i) {
                    items.Utf8(i, utf8);
                    texts[i] = Utf8ToCp932(utf8);
                }
                py::gil_scoped_release release;
                return d.TimeControlLoop(texts, threads);
            },
            py::arg("texts"), py::arg("threads") = 1,
            "Seconds the controls take to resolve the texts in a plain C++ loop on `threads` "
            "threads (benchmark).")
        .def(py::pickle([](const CPythonDictionary& d) { return py::make_tuple(Str(d.Path())); },
                        [](const py::tuple& state) { return OpenDictionary(state[0]); }))
        .def("__repr__", [](const CPythonDictionary& d) {
            return py::str("tavesk.Dictionary({!r})").format(Str(d.Path()));
        });
}
