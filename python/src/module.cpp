// tavlo._tavlo: a renderer with its push parser as a Python type, on the
// library's C interface. Markdown goes in as str (UTF-8) or bytes in pieces
// of any size; what each piece decides comes back as str. The interpreter
// lock is released while the library works, and the library's memory comes
// from the interpreter's raw allocator, so tracemalloc sees it.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "cli/embedded_fonts.h"
#include "cli/terminal_probe.h"
#include "cli/title_detection.h"
#include "tavlo.h"
#include "themes/themes.h"

namespace {

// tavlo.Error and the renderer type, created when the module is initialised.
PyObject *error_type = nullptr;
PyObject *renderer_type = nullptr;

// A function of any signature in a slot of the interpreter's tables, which
// calls it with the signature the slot names.
template <typename Function>
void *slot(Function *function) {
    return reinterpret_cast<void *>(reinterpret_cast<void (*)()>(function));
}
template <typename Function>
PyCFunction method(Function *function) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

void *raw_allocate(void *, size_t size) { return PyMem_RawMalloc(size); }
void *raw_reallocate(void *, void *block, size_t, size_t new_size) { return PyMem_RawRealloc(block, new_size); }
void raw_release(void *, void *block, size_t) { PyMem_RawFree(block); }

// The length of the longest start of `bytes` that ends on a character
// boundary: a character cut at the end waits for the rest of its bytes.
// Only a lead byte with too few bytes after it is held back, so decoding the
// two parts apart gives what decoding them together gives.
std::size_t whole_characters(std::string_view bytes) {
    const std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        const std::size_t length = byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : byte < 0xF8 ? 4 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

// One document: the renderer, its push parser and the output not yet taken.
// An HTML page without a given title takes the first heading's, as the tool
// does: the input is held until its first non-blank line has decided the
// title, and the page starts then.
class Document {
public:
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;
    ~Document() {
        if (parser_ != nullptr) parser_->destroy(parser_);
        if (renderer_ != nullptr) renderer_->destroy(renderer_);
    }

    // On failure, the status and *message say why.
    static std::unique_ptr<Document> create(int32_t format, const RendererOptions &options,
                                            std::optional<std::string> title, Status &status,
                                            std::string &message) {
        std::unique_ptr<Document> document(new (std::nothrow) Document);
        if (document == nullptr) {
            status = STATUS_OUT_OF_MEMORY;
            message = "out of memory";
            return nullptr;
        }
        status = create_renderer(format, &options, &document->renderer_);
        if (status != STATUS_OK) {
            message = creation_failure(format, options);
            return nullptr;
        }
        document->title_ = std::move(title);
        document->detecting_ = format == FORMAT_HTML && !document->title_;
        if (!document->detecting_) status = document->start();
        if (status != STATUS_OK) {
            message = document->last_error();
            return nullptr;
        }
        return document;
    }

    Status feed(std::string_view bytes) {
        if (detecting_) return hold(bytes);
        if (parser_ == nullptr) return failed_start_;
        return parser_->feed(parser_, bytes.data(), bytes.size());
    }

    Status end() {
        if (detecting_) {
            scan_.finish(held_);
            if (const Status status = start_held(); status != STATUS_OK) return status;
        }
        if (parser_ == nullptr) return failed_start_;
        return parser_->end(parser_);
    }

    const char *last_error() const {
        return parser_ != nullptr ? parser_->last_error(parser_) : renderer_->last_error(renderer_);
    }

    // The output written since the last call, as whole characters unless
    // `all`; the bytes handed out are dropped.
    std::string_view ready(bool all) const {
        const std::string_view written(output_);
        return written.substr(0, all ? written.size() : whole_characters(written));
    }
    void drop(std::size_t length) { output_.erase(0, length); }

private:
    Document() = default;

    static int write(void *user, const void *bytes, size_t length) {
        try {
            static_cast<Document *>(user)->output_.append(static_cast<const char *>(bytes), length);
            return 0;
        } catch (const std::bad_alloc &) {
            return 1;
        }
    }

    static std::string creation_failure(int32_t format, const RendererOptions &options) {
        const long margins = static_cast<long>(options.margin_left) + options.margin_right;
        if (format == FORMAT_ANSI && margins >= options.width) {
            char text[128];
            std::snprintf(text, sizeof text, "left margin %d and right margin %d leave no column of width %d",
                          static_cast<int>(options.margin_left), static_cast<int>(options.margin_right),
                          static_cast<int>(options.width));
            return text;
        }
        return "create renderer failed";
    }

    // Creates the push parser, which starts the document.
    Status start() {
        if (title_) {
            if (const Status status = set_html_title(renderer_, title_->c_str()); status != STATUS_OK) {
                failed_start_ = status;
                return status;
            }
        }
        const Sink sink{this, write};
        failed_start_ = create_push_parser(renderer_, &sink, &parser_);
        return failed_start_;
    }

    // Holds the start of an HTML page's input until the title is decided.
    Status hold(std::string_view bytes) {
        try {
            held_.append(bytes);
        } catch (const std::bad_alloc &) {
            return STATUS_OUT_OF_MEMORY;
        }
        const std::string_view scanned = std::string_view(held_).substr(0, tavlo::cli::kTitleHeldLimit);
        if (!scan_.scan(scanned) && held_.size() < tavlo::cli::kTitleHeldLimit) return STATUS_OK;
        return start_held();
    }

    Status start_held() {
        detecting_ = false;
        title_ = scan_.title();
        if (const Status status = start(); status != STATUS_OK) return status;
        const std::string held = std::move(held_);
        held_.clear();
        return parser_->feed(parser_, held.data(), held.size());
    }

    Renderer *renderer_ = nullptr;
    PushParser *parser_ = nullptr;
    Status failed_start_ = STATUS_OK;
    std::string output_;
    std::optional<std::string> title_;
    bool detecting_ = false;
    tavlo::cli::TitleScan scan_;
    std::string held_;
};

// ---- the Python type ------------------------------------------------------

struct RendererObject {
    PyObject_HEAD
    Document *document;  // nullptr before __init__ and once released
    bool busy;           // a call runs without the interpreter lock
    bool closed;
};

// A str of the library's text, which is UTF-8.
PyObject *text_object(std::string_view text) {
    return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
}

bool set_attribute(PyObject *object, const char *name, PyObject *value) {
    if (value == nullptr) return false;
    const int result = PyObject_SetAttrString(object, name, value);
    Py_DECREF(value);
    return result == 0;
}

// Raises tavlo.Error with the status, its name, the library's message and
// the output written before the failure (`output`, or nothing when null).
void raise_error(Status status, std::string_view message, PyObject *output) {
    PyObject *message_object = text_object(message);
    PyObject *text =
        message_object != nullptr ? PyUnicode_FromFormat("%s: %U", status_name(status), message_object) : nullptr;
    PyObject *error = text != nullptr ? PyObject_CallOneArg(error_type, text) : nullptr;
    Py_XDECREF(text);
    bool made = error != nullptr;
    made = made && set_attribute(error, "status", PyLong_FromLong(status));
    made = made && set_attribute(error, "status_name", PyUnicode_FromString(status_name(status)));
    made = made && set_attribute(error, "message", Py_NewRef(message_object));
    made = made && set_attribute(error, "output", output != nullptr ? Py_NewRef(output) : PyUnicode_FromString(""));
    if (made) PyErr_SetObject(error_type, error);
    Py_XDECREF(error);
    Py_XDECREF(message_object);
}

// The document of an object that can take a call, else null with an
// exception set.
Document *usable(RendererObject *self) {
    if (self->busy) {
        PyErr_SetString(PyExc_RuntimeError, "the renderer is in use by another thread");
        return nullptr;
    }
    if (self->document == nullptr) {
        PyErr_SetString(PyExc_ValueError, "the renderer was released");
        return nullptr;
    }
    return self->document;
}

// The bytes of a chunk: a str as UTF-8, or any bytes-like object.
class Chunk {
public:
    Chunk() = default;
    Chunk(const Chunk &) = delete;
    Chunk &operator=(const Chunk &) = delete;
    ~Chunk() {
        if (buffer_.obj != nullptr) PyBuffer_Release(&buffer_);
    }

    // False with an exception set when `object` is neither.
    bool take(PyObject *object) {
        if (PyUnicode_Check(object)) {
            Py_ssize_t length = 0;
            const char *text = PyUnicode_AsUTF8AndSize(object, &length);
            if (text == nullptr) return false;
            bytes_ = std::string_view(text, static_cast<std::size_t>(length));
            return true;
        }
        if (!PyObject_CheckBuffer(object)) {
            PyErr_Format(PyExc_TypeError, "a chunk must be str or bytes-like, not %.100s", Py_TYPE(object)->tp_name);
            return false;
        }
        if (PyObject_GetBuffer(object, &buffer_, PyBUF_SIMPLE) != 0) return false;
        bytes_ = std::string_view(static_cast<const char *>(buffer_.buf), static_cast<std::size_t>(buffer_.len));
        return true;
    }

    std::string_view bytes() const { return bytes_; }

private:
    Py_buffer buffer_{};
    std::string_view bytes_;
};

// Hands out the output a call decided, or raises its failure with it.
PyObject *call_result(Document &document, Status status, bool all) {
    const std::string_view ready = document.ready(all);
    PyObject *output = text_object(ready);
    if (output == nullptr) return nullptr;
    document.drop(ready.size());
    if (status == STATUS_OK) return output;
    raise_error(status, document.last_error(), output);
    Py_DECREF(output);
    return nullptr;
}

int renderer_init(RendererObject *self, PyObject *args, PyObject *kwargs) {
    static const char *keywords[] = {"format", "width", "margin_left", "margin_right", "boring",
                                     "hyperlinks", "theme", "content_width", "title", nullptr};
    int format = FORMAT_ANSI;
    int width = 0;
    int margin_left = 0;
    int margin_right = 0;
    int boring = 0;
    int hyperlinks = 0;
    const char *theme_name = "default";
    double content_width = 0.0;
    const char *title = nullptr;
    Py_ssize_t title_length = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|$iiiippsdz#", const_cast<char **>(keywords), &format,
                                     &width, &margin_left, &margin_right, &boring, &hyperlinks, &theme_name,
                                     &content_width, &title, &title_length)) {
        return -1;
    }
    if (self->busy) {
        PyErr_SetString(PyExc_RuntimeError, "the renderer is in use by another thread");
        return -1;
    }
    if (format != FORMAT_ANSI && format != FORMAT_HTML) {
        PyErr_Format(PyExc_ValueError, "unknown format %d", format);
        return -1;
    }
    const tavlo::Theme *theme = tavlo::find_theme(theme_name);
    if (theme == nullptr) {
        PyErr_Format(PyExc_ValueError, "unknown theme '%s' (tavlo.themes() lists them)", theme_name);
        return -1;
    }

    RendererOptions options;
    renderer_options_defaults(&options);
    options.width = width;
    options.margin_left = margin_left;
    options.margin_right = margin_right;
    options.boring = boring;
    options.osc8 = hyperlinks;
    options.theme = theme->name;
    options.allocator = AllocatorHooks{nullptr, raw_allocate, raw_reallocate, raw_release};
    if (format == FORMAT_HTML) {
        if (content_width > 0.0) options.html_content_width = content_width;
        tavlo::cli::install_embedded_fonts(options);
    }
    std::optional<std::string> given_title;
    if (title != nullptr) given_title.emplace(title, static_cast<std::size_t>(title_length));

    Status status = STATUS_OK;
    std::string message;
    std::unique_ptr<Document> document =
        Document::create(format, options, std::move(given_title), status, message);
    if (document == nullptr) {
        raise_error(status, message, nullptr);
        return -1;
    }
    delete self->document;
    self->document = document.release();
    self->closed = false;
    return 0;
}

void renderer_dealloc(RendererObject *self) {
    delete self->document;
    PyTypeObject *type = Py_TYPE(self);
    type->tp_free(reinterpret_cast<PyObject *>(self));
    Py_DECREF(type);  // instances of a heap type hold a reference to it
}

PyObject *renderer_feed(RendererObject *self, PyObject *object) {
    Document *document = usable(self);
    if (document == nullptr) return nullptr;
    Chunk chunk;
    if (!chunk.take(object)) return nullptr;
    Status status = STATUS_OK;
    self->busy = true;
    Py_BEGIN_ALLOW_THREADS
    status = document->feed(chunk.bytes());
    Py_END_ALLOW_THREADS
    self->busy = false;
    return call_result(*document, status, false);
}

PyObject *renderer_close(RendererObject *self, PyObject *) {
    Document *document = usable(self);
    if (document == nullptr) return nullptr;
    if (self->closed) return PyUnicode_FromString("");
    self->closed = true;
    Status status = STATUS_OK;
    self->busy = true;
    Py_BEGIN_ALLOW_THREADS
    status = document->end();
    Py_END_ALLOW_THREADS
    self->busy = false;
    return call_result(*document, status, true);
}

PyObject *renderer_release(RendererObject *self, PyObject *) {
    if (self->busy) {
        PyErr_SetString(PyExc_RuntimeError, "the renderer is in use by another thread");
        return nullptr;
    }
    delete self->document;
    self->document = nullptr;
    Py_RETURN_NONE;
}

PyObject *renderer_enter(RendererObject *self, PyObject *) {
    Py_INCREF(self);
    return reinterpret_cast<PyObject *>(self);
}

PyObject *renderer_exit(RendererObject *self, PyObject *const *, Py_ssize_t) {
    PyObject *released = renderer_release(self, nullptr);
    if (released == nullptr) return nullptr;
    Py_DECREF(released);
    Py_RETURN_FALSE;
}

PyObject *renderer_closed(PyObject *self, void *) {
    return PyBool_FromLong(reinterpret_cast<RendererObject *>(self)->closed);
}

PyMethodDef renderer_methods[] = {
    {"feed", method(renderer_feed), METH_O,
     PyDoc_STR("feed(chunk, /)\n--\n\nRenders the next piece of the document (str, or bytes cut anywhere) "
               "and returns the output it decided.")},
    {"close", method(renderer_close), METH_NOARGS,
     PyDoc_STR("close()\n--\n\nEnds the document and returns the rest of the output; "
               "afterwards it returns \"\".")},
    {"release", method(renderer_release), METH_NOARGS,
     PyDoc_STR("release()\n--\n\nFrees the renderer's memory; it takes no further calls.")},
    {"__enter__", method(renderer_enter), METH_NOARGS, nullptr},
    {"__exit__", method(renderer_exit), METH_FASTCALL,
     nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef renderer_getset[] = {
    {"closed", renderer_closed, nullptr,
     PyDoc_STR("True once close() was called."), nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot renderer_slots[] = {
    {Py_tp_doc, const_cast<char *>("A document rendered as it is fed.")},
    {Py_tp_new, slot(PyType_GenericNew)},
    {Py_tp_init, slot(renderer_init)},
    {Py_tp_dealloc, slot(renderer_dealloc)},
    {Py_tp_methods, renderer_methods},
    {Py_tp_getset, renderer_getset},
    {0, nullptr},
};

PyType_Spec renderer_spec = {"tavlo._tavlo.RendererBase", sizeof(RendererObject), 0,
                             Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE, renderer_slots};

// ---- module functions -----------------------------------------------------

PyObject *module_themes(PyObject *, PyObject *) {
    const std::size_t count = tavlo::theme_count();
    PyObject *names = PyList_New(static_cast<Py_ssize_t>(count));
    if (names == nullptr) return nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        PyObject *name = PyUnicode_FromString(tavlo::theme_name(i));
        if (name == nullptr) {
            Py_DECREF(names);
            return nullptr;
        }
        PyList_SET_ITEM(names, static_cast<Py_ssize_t>(i), name);
    }
    return names;
}

PyObject *module_terminal_width(PyObject *, PyObject *argument) {
    const long fd = PyLong_AsLong(argument);
    if (fd == -1 && PyErr_Occurred()) return nullptr;
    const bool descriptor = fd >= 0 && fd <= INT_MAX;
    return PyLong_FromLong(tavlo::cli::terminal_width(descriptor ? static_cast<int>(fd) : -1, 80));
}

PyObject *module_detect_hyperlinks(PyObject *, PyObject *) {
    return PyBool_FromLong(tavlo::cli::detect_osc8());
}

PyMethodDef module_methods[] = {
    {"themes", module_themes, METH_NOARGS, PyDoc_STR("themes()\n--\n\nThe names of the built-in themes.")},
    {"terminal_width", module_terminal_width, METH_O,
     PyDoc_STR("terminal_width(fd, /)\n--\n\nThe columns of the terminal on fd, else COLUMNS, else 80.")},
    {"detect_hyperlinks", module_detect_hyperlinks, METH_NOARGS,
     PyDoc_STR("detect_hyperlinks()\n--\n\nWhether the terminal named by the environment shows OSC 8 "
               "hyperlinks.")},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT, "tavlo._tavlo", PyDoc_STR("The tavlo library's renderer and push parser."), -1,
    module_methods, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit__tavlo() {
    PyObject *module = PyModule_Create(&module_definition);
    if (module == nullptr) return nullptr;
    if (renderer_type == nullptr) renderer_type = PyType_FromSpec(&renderer_spec);
    if (error_type == nullptr) {
        error_type = PyErr_NewExceptionWithDoc(
            "tavlo.Error",
            "A failure of the library: status (int), status_name, message (the library's text) and "
            "output (what was written before the failure).",
            nullptr, nullptr);
    }
    if (renderer_type == nullptr || error_type == nullptr ||
        PyModule_AddObjectRef(module, "Error", error_type) < 0 ||
        PyModule_AddObjectRef(module, "RendererBase", renderer_type) < 0 ||
        PyModule_AddStringConstant(module, "VERSION", TAVLO_VERSION) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
