#pragma once
// Pieces of the bare OpenGL programs the render benchmarks compare the engine with: shader
// programs, the engine's row-vector matrices as GL reads them, and offscreen targets.
// Header-only; the benchmarks that include it create their own GL context first.

#include "Core/CoreTypes.h"
#include "Core/Math/Matrix.h"

#include <epoxy/gl.h>

// A linked program of a vertex and a fragment stage (no error reporting: the sources are ours).
inline GLuint BareCompile(const char* VS, const char* FS)
{
    auto Make = [](GLenum Type, const char* Source) {
        const GLuint S = glCreateShader(Type);
        glShaderSource(S, 1, &Source, nullptr);
        glCompileShader(S);
        return S;
    };
    const GLuint P = glCreateProgram();
    const GLuint V = Make(GL_VERTEX_SHADER, VS), F = Make(GL_FRAGMENT_SHADER, FS);
    glAttachShader(P, V);
    glAttachShader(P, F);
    glLinkProgram(P);
    glDeleteShader(V);
    glDeleteShader(F);
    return P;
}

// Row-vector engine matrix as GL reads it (column-major, so the shader's M * v is v * M).
inline void BareMatrixFloats(const FMatrix& M, float* Out)
{
    for (int32 R = 0; R < 4; ++R)
        for (int32 C = 0; C < 4; ++C)
            Out[R * 4 + C] = float(M.M[R][C]);
}

// An offscreen framebuffer: a colour texture of Format (0: none, depth only; GL_RG32F: nearest,
// two channels) and, with bDepth, a 32-bit float depth texture (compared, as a shadow map, when
// there is no colour).
struct FBareTarget
{
    GLuint Fbo = 0, Color = 0, Depth = 0;
    int32 W = 0, H = 0;

    void Make(int32 InW, int32 InH, GLenum Format, bool bDepth)
    {
        W = InW;
        H = InH;
        glGenFramebuffers(1, &Fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
        if (Format)
        {
            glGenTextures(1, &Color);
            glBindTexture(GL_TEXTURE_2D, Color);
            const GLenum Type = Format == GL_SRGB8_ALPHA8 ? GL_UNSIGNED_BYTE : GL_FLOAT;
            glTexImage2D(GL_TEXTURE_2D, 0, Format, W, H, 0, Format == GL_RG32F ? GL_RG : GL_RGBA, Type, nullptr);
            const GLint Filter = Format == GL_RG32F ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, Filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, Filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Color, 0);
        }
        else
        {
            glDrawBuffer(GL_NONE);
            glReadBuffer(GL_NONE);
        }
        if (bDepth)
        {
            glGenTextures(1, &Depth);
            glBindTexture(GL_TEXTURE_2D, Depth);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, W, H, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, Format ? GL_NEAREST : GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, Format ? GL_NEAREST : GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            if (!Format)
            {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_GEQUAL);
            }
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, Depth, 0);
        }
    }

    void Release()
    {
        glDeleteFramebuffers(1, &Fbo);
        if (Color)
            glDeleteTextures(1, &Color);
        if (Depth)
            glDeleteTextures(1, &Depth);
        *this = FBareTarget();
    }
};
