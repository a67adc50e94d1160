# Build for 32-bit x86 with Debian's cross compiler (g++-i686-linux-gnu) and the i386 multiarch
# libraries; the programs run on this machine as they are. SSE2 arithmetic, since the x87's
# wider registers (FLT_EVAL_METHOD 2) would round the Real steps differently, which real.hpp
# refuses to build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
