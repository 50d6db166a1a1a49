// The Python extension tavesk._tavesk: Python's str and exceptions on one side, the dictionary's
// controls (PythonDictionary.h) on the other. The package tavesk re-exports what is here.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <thread>

#include "PythonDictionary.h"
#include "platform/Codepage.h"

namespace py = pybind11;

namespace {

// Resolution: the five results, and what it takes to explain them again.
struct CResolution {
    CResolvedText text;
    std::string strInput;
    std::shared_ptr<CPythonDictionary> pDictionary;
};

// The UTF-8 of a str argument; TypeError for anything else (None, bytes, numbers).
std::string TextArgument(const py::handle& value, const char* what) {
    if (!PyUnicode_Check(value.ptr())) {
        throw py::type_error(std::string(what) + " must be str, not " +
                             std::string(py::str(py::type::handle_of(value).attr("__name__"))));
    }
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
    if (!utf8) throw py::error_already_set();
    return std::string(utf8, static_cast<std::size_t>(size));
}

PyObject* g_pUnmappableWarning = nullptr;

void WarnLost(std::size_t nLost) {
    if (nLost == 0) return;
    const std::string message =
        nLost == 1 ? std::string(
                         "an address held a character that code page 932 cannot hold and "
                         "that has no substitute; it was read as \"?\"")
                   : std::to_string(nLost) +
                         " addresses held characters that code page 932 cannot hold and that "
                         "have no substitute; they were read as \"?\"";
    if (PyErr_WarnEx(g_pUnmappableWarning, message.c_str(), 2) < 0) throw py::error_already_set();
}

std::shared_ptr<CPythonDictionary> OpenDictionary(const py::object& path) {
    std::string chosen;
    if (path.is_none()) {
        chosen = ChooseDictionaryPath();
    } else {
        chosen = py::str(py::module_::import("os").attr("fspath")(path));
    }
    py::gil_scoped_release release;
    return std::make_shared<CPythonDictionary>(chosen);
}

unsigned ThreadCount(const py::object& threads) {
    if (threads.is_none()) return std::max(1u, std::thread::hardware_concurrency());
    const long n = threads.cast<long>();
    if (n < 1) throw py::value_error("threads must be at least 1");
    return static_cast<unsigned>(std::min(n, 1024L));
}

std::vector<std::string> TextsOf(const py::iterable& texts) {
    // A str is iterable too, by its characters: surely a mistake here.
    if (PyUnicode_Check(texts.ptr()) || PyBytes_Check(texts.ptr())) {
        throw py::type_error("texts must be an iterable of str, not a single string");
    }
    std::vector<std::string> out;
    if (PyObject_HasAttrString(texts.ptr(), "__len__")) out.reserve(py::len(texts));
    for (const py::handle item : texts) out.push_back(TextArgument(item, "address"));
    return out;
}

std::vector<CResolvedText> ResolveTexts(CPythonDictionary& dictionary,
                                        const std::vector<std::string>& texts,
                                        const py::object& threads) {
    const unsigned nThreads = ThreadCount(threads);
    std::size_t nLost = 0;
    std::vector<CResolvedText> results;
    {
        py::gil_scoped_release release;
        results = dictionary.ResolveMany(texts, nThreads, nLost);
    }
    WarnLost(nLost);
    return results;
}

py::str Str(std::string_view utf8) { return py::str(utf8.data(), utf8.size()); }

// The columns postcode, address1, address2, barcode, match as five lists, for the pandas and Dask
// helpers: no Resolution object is made for a row.
py::tuple ResolveColumns(const std::shared_ptr<CPythonDictionary>& dictionary,
                         const py::iterable& iterable, const py::object& threads) {
    const std::vector<std::string> texts = TextsOf(iterable);
    const std::vector<CResolvedText> results = ResolveTexts(*dictionary, texts, threads);
    const auto n = static_cast<py::ssize_t>(results.size());
    py::list postcode(n), address1(n), address2(n), barcode(n), match(n);
    for (py::ssize_t i = 0; i < n; ++i) {
        const CResolvedText& r = results[static_cast<std::size_t>(i)];
        postcode[i] = Str(r.PostCode());
        address1[i] = Str(r.Address1());
        address2[i] = Str(r.Address2());
        barcode[i] = Str(r.Barcode());
        match[i] = Str(r.Match());
    }
    return py::make_tuple(postcode, address1, address2, barcode, match);
}

py::tuple ResolutionTuple(const CResolution& r) {
    return py::make_tuple(Str(r.text.PostCode()), Str(r.text.Address1()), Str(r.text.Address2()),
                          Str(r.text.Barcode()), Str(r.text.Match()));
}

void RegisterExceptions(py::module_& m) {
    auto& damaged = py::register_exception<CDictionaryDamaged>(m, "DictionaryError", PyExc_OSError);
    damaged.attr("__module__") = "tavesk";
    damaged.doc() =
        "The dictionary's files are there but cannot be used: damaged, cut short, or a read of "
        "them failed.";
    g_pUnmappableWarning = PyErr_NewExceptionWithDoc(
        "tavesk.UnmappableCharacterWarning",
        "An address held a character that code page 932 cannot hold and that has no substitute; "
        "the control read it as \"?\".",
        PyExc_UnicodeWarning, nullptr);
    m.attr("UnmappableCharacterWarning") = py::handle(g_pUnmappableWarning);
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const CDictionaryFileMissing& e) {
            // OSError(errno, text, filename) makes FileNotFoundError for ENOENT.
            py::object error = py::reinterpret_steal<py::object>(PyObject_CallFunction(
                PyExc_OSError, "isN", e.Errno(), e.what(),
                PyUnicode_DecodeFSDefaultAndSize(e.Path().data(),
                                                 static_cast<Py_ssize_t>(e.Path().size()))));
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

    py::class_<CResolution>(m, "Resolution",
                            "The results of resolving one free-text address, as the control's "
                            "szPostCode, szAddress1, szAddress2, szBarcode and match level.")
        .def_property_readonly(
            "postcode", [](const CResolution& r) { return Str(r.text.PostCode()); },
            "The 7-digit postal code; \"\" when the address resolved to none.")
        .def_property_readonly(
            "address1", [](const CResolution& r) { return Str(r.text.Address1()); },
            "Prefecture, municipality and town of the code.")
        .def_property_readonly(
            "address2", [](const CResolution& r) { return Str(r.text.Address2()); },
            "The rest of the address after address1.")
        .def_property_readonly(
            "barcode", [](const CResolution& r) { return Str(r.text.Barcode()); },
            "The customer-barcode string; \"\" for a code that takes none.")
        .def_property_readonly(
            "match", [](const CResolution& r) { return Str(r.text.Match()); },
            "How far the address matched: none, prefecture, municipality, town, number or "
            "building.")
        .def(
            "explain", [](const CResolution& r) { return Str(r.pDictionary->Explain(r.strInput)); },
            "The steps that resolving the address took, one a line.")
        .def("__bool__", [](const CResolution& r) { return !r.text.PostCode().empty(); })
        .def("__eq__",
             [](const CResolution& a, const py::object& b) -> py::object {
                 if (!py::isinstance<CResolution>(b))
                     return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 return py::bool_(
                     ResolutionTuple(a).equal(ResolutionTuple(b.cast<const CResolution&>())));
             })
        .def("__iter__", [](const CResolution& r) { return ResolutionTuple(r).attr("__iter__")(); })
        .def("__repr__", [](const CResolution& r) {
            return py::str(
                       "Resolution(postcode={!r}, address1={!r}, address2={!r}, barcode={!r}, "
                       "match={!r})")
                .format(Str(r.text.PostCode()), Str(r.text.Address1()), Str(r.text.Address2()),
                        Str(r.text.Barcode()), Str(r.text.Match()));
        });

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
            [](const std::shared_ptr<CPythonDictionary>& d, const py::object& text) {
                CResolution r{{}, TextArgument(text, "address"), d};
                bool lost = false;
                r.text = d->Resolve(r.strInput, lost);
                WarnLost(lost ? 1 : 0);
                return r;
            },
            py::arg("text"), "Resolves one free-text address.")
        .def(
            "resolve_many",
            [](const std::shared_ptr<CPythonDictionary>& d, const py::iterable& iterable,
               const py::object& threads) {
                std::vector<std::string> texts = TextsOf(iterable);
                std::vector<CResolvedText> results = ResolveTexts(*d, texts, threads);
                py::list out(static_cast<py::ssize_t>(results.size()));
                for (std::size_t i = 0; i < results.size(); ++i) {
                    out[static_cast<py::ssize_t>(i)] =
                        py::cast(CResolution{std::move(results[i]), std::move(texts[i]), d});
                }
                return out;
            },
            py::arg("texts"), py::arg("threads") = py::none(),
            "Resolves every address of an iterable, in order, on `threads` threads (default: one "
            "a core) without the GIL, each thread with a control of its own over the shared "
            "dictionary.")
        .def("_resolve_columns", &ResolveColumns, py::arg("texts"), py::arg("threads") = py::none())
        .def(
            "_time_control_loop",
            [](CPythonDictionary& d, const py::iterable& iterable, unsigned threads) {
                std::vector<std::string> texts = TextsOf(iterable);
                for (std::string& text : texts) text = Utf8ToCp932(text);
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
