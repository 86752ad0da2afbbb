#pragma once
// GLSL 3.30 sources of the renderer's programs and a small compile helper.
#include <string>

#include <epoxy/gl.h>

namespace fl::gl {

extern const std::string kMeshVertexShader;
extern const std::string kMeshPlainVertexShader;  // the same, for draws whose blend-shape weights are all 0
extern const char* const kMeshFragmentShader;
extern const char* const kSkyVertexShader;
extern const char* const kSkyFragmentShader;
extern const char* const kShadowVertexShader;
extern const char* const kShadowFragmentShader;
extern const char* const kParticleVertexShader;
extern const char* const kParticleFragmentShader;
extern const char* const kBillboardTextVertexShader;
extern const char* const kBillboardTextFragmentShader;
extern const char* const kUiVertexShader;
extern const char* const kUiFragmentShader;

// Compiles and links; on failure returns 0 and puts the driver's log in `error`.
GLuint CompileProgram(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace fl::gl
