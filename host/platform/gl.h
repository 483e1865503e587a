// The OpenGL 3.3 core entry points the presenter uses, looked up at run
// time through SDL once a context is current.
#pragma once
#include <SDL_opengl.h>

// Lists the entry points once, as rows of a pointer type and a name without its gl prefix; the
// macro passed as X decides what a row becomes. GlApi expands the list into one pointer member per
// row, and gl_load in gl.cpp expands it again to fill those members in the shared gl object. The
// row for CreateShader thus becomes the member gl.CreateShader and the lookup of "glCreateShader".
// A new function needs just one row, which also makes it required, since gl_load returns -1 at the
// first name it cannot find.
#define GL_FUNCTIONS(X)                                                                                 \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                              \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                              \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                            \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                      \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                              \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                            \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                              \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                              \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                    \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                            \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                  \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                  \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                    \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                    \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                    \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                        \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                        \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                  \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                  \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                  \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                  \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                            \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                        \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                            \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                        \
    X(decltype(&::glGetIntegerv), GetIntegerv)                                                          \
    X(decltype(&::glGetError), GetError)                                                                \
    X(decltype(&::glGenTextures), GenTextures)                                                          \
    X(decltype(&::glBindTexture), BindTexture)                                                          \
    X(decltype(&::glDeleteTextures), DeleteTextures)                                                    \
    X(decltype(&::glTexImage2D), TexImage2D)                                                            \
    X(decltype(&::glTexSubImage2D), TexSubImage2D)                                                      \
    X(decltype(&::glTexParameteri), TexParameteri)                                                      \
    X(decltype(&::glPixelStorei), PixelStorei)                                                          \
    X(decltype(&::glDisable), Disable)                                                                  \
    X(decltype(&::glViewport), Viewport)                                                                \
    X(decltype(&::glClearColor), ClearColor)                                                            \
    X(decltype(&::glClear), Clear)                                                                      \
    X(decltype(&::glDrawArrays), DrawArrays)                                                            \
    X(decltype(&::glReadPixels), ReadPixels)                                                            \
    X(decltype(&::glFinish), Finish)

// A table of function pointers named like the functions without gl, so that a call reads
// gl.Clear(mask). gl_load fills the members in the order of the rows: when a lookup fails, that
// member is null and those after it keep what they held before, which is null on the first load.
struct GlApi {
// The type is pasted in front of the name, so a row needs a type that can stand before a plain
// identifier: a typedef or a decltype works, a spelled-out void (*)(int) would not.
#define GL_MEMBER(type, name) type name;
    // The decltype rows copy the header's prototypes, calling convention included. decltype does
    // not evaluate its operand, so naming ::glClear there adds no link dependency on a GL library.
    GL_FUNCTIONS(GL_MEMBER)
#undef GL_MEMBER
};

// Static storage starts the pointers as null, so nothing may be called through this object until
// gl_load has filled it. Some platforms, Windows among them, can tie the addresses to a context,
// so a newly created context calls for another gl_load.
extern GlApi gl;

// Looks every entry point up in the current context: 0, or -1 naming the
// first one missing on standard error.
int gl_load();
