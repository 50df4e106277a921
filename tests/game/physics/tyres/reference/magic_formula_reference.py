#!/usr/bin/env python3
"""Reference values for the Magic Formula tyre tests, computed step by step in single precision.

Every arithmetic operation is rounded to float32 (a double operation on two float32 values rounded
once is the correctly rounded float32 result), and every elementary function (sin, cos, exp, sqrt,
pow) is evaluated in double precision and rounded to float32 once, the way the game's math library
does. The formulas are transcribed term by term from the tyre model descriptions, independently of
the C++ code, in the order of operations written there.

Run:  python3 magic_formula_reference.py
It prints the C++ table rows that magic_formula_reference_test.cpp holds.
"""
import math
import struct


def r32(x):
    """Round a Python float to the nearest float32 (inf and nan pass through)."""
    if math.isnan(x) or math.isinf(x):
        return x
    try:
        return struct.unpack("f", struct.pack("f", x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


class F:
    """A float32 value; every operation rounds its result to float32."""

    __slots__ = ("v",)

    def __init__(self, v):
        self.v = r32(float(v.v if isinstance(v, F) else v))

    @staticmethod
    def _v(o):
        return o.v if isinstance(o, F) else r32(float(o))

    def __add__(self, o): return F(self.v + F._v(o))
    def __radd__(self, o): return F(F._v(o) + self.v)
    def __sub__(self, o): return F(self.v - F._v(o))
    def __rsub__(self, o): return F(F._v(o) - self.v)

    def __mul__(self, o):
        a, b = self.v, F._v(o)
        if (math.isinf(a) and b == 0) or (math.isinf(b) and a == 0):
            return F(math.nan)
        return F(a * b)

    def __rmul__(self, o): return F(o) * self

    def __truediv__(self, o): return F(_div(self.v, F._v(o)))
    def __rtruediv__(self, o): return F(_div(F._v(o), self.v))
    def __neg__(self): return F(-self.v)
    def __abs__(self): return F(abs(self.v))
    def __lt__(self, o): return self.v < F._v(o)
    def __le__(self, o): return self.v <= F._v(o)
    def __gt__(self, o): return self.v > F._v(o)
    def __ge__(self, o): return self.v >= F._v(o)


def _div(a, b):
    if math.isnan(a) or math.isnan(b):
        return math.nan
    if b == 0:
        if a == 0:
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)
    if math.isinf(a) and math.isinf(b):
        return math.nan
    return a / b


def fmax(a, b): return a if a.v >= b.v else b  # both finite in these cases
def fmin(a, b): return a if a.v <= b.v else b


def sin(x): return F(math.sin(x.v))
def cos(x): return F(math.cos(x.v))


def exp(x):
    try:
        return F(math.exp(x.v))
    except OverflowError:
        return F(math.inf)


def sqrt(x): return F(math.sqrt(x.v))
def pw(x, y): return F(math.pow(x.v, y.v))


def sgn(x):
    return F(1) if x.v > 0 else (F(-1) if x.v < 0 else F(0))


def atan(x):
    """(1 + 1.1|x|) x / (1 + 0.63661975 (1.6|x| + 1.1 x²))."""
    a = abs(x)
    return (1 + F(1.1) * a) * x / (1 + F(0.63661975) * (F(1.6) * a + F(1.1) * (x * x)))


def length(x, y):
    return sqrt(x * x + y * y)


def slip_denominator(vcx):
    d = abs(vcx)
    return F(0.001) if d < F(0.001) else d


# ---------------------------------------------------------------------------------------------
# Car tyre (also the pure-slip part of the combined tyre)
CAR_DEFAULTS = dict(
    F_zo=3500, V_o=2.943, q_sy1=0.01, q_sy2=0,
    p_Cx1=1.65, p_Dx1=1, p_Dx2=0, p_Ex1=-0.5, p_Ex2=0, p_Ex3=0, p_Ex4=0, p_Kx1=12, p_Kx2=10, p_Kx3=-0.6,
    p_Hx1=0, p_Hx2=0, p_Vx1=0, p_Vx2=0,
    p_Cy1=1.3, p_Dy1=1, p_Dy2=0, p_Dy3=0, p_Ey1=-1, p_Ey2=0, p_Ey3=0, p_Ey4=0, p_Ey5=-1, p_Ky1=10, p_Ky2=1.5,
    p_Ky3=0, p_Ky4=2, p_Ky5=0, p_Ky6=2.5, p_Ky7=0, p_Hy1=0, p_Hy2=0, p_Vy1=0, p_Vy2=0, p_Vy3=0.15, p_Vy4=0,
    Epsilon_V=0.1, A_mu=10,
    r_Bx1=5, r_Bx2=8, r_Bx3=0, r_Cx1=1, r_Hx1=0, r_Ex1=1, r_Ex2=0,
    r_By1=7, r_By2=2.5, r_By3=0, r_By4=0, r_Cy1=1, r_Ey1=1, r_Ey2=0, r_Hy1=0.02, r_Hy2=0, r_Vy1=0, r_Vy2=0,
    r_Vy3=-0.2, r_Vy4=14, r_Vy5=1.9, r_Vy6=10,
    Lambda_Fzo=1, Lambda_Cx=1, Lambda_Cy=1, Lambda_Ex=1, Lambda_Ey=1, Lambda_Kxk=1, Lambda_Vx=1,
    Lambda_Kyalpha=1, Lambda_Hx=1, Lambda_Hy=1, Lambda_Kygamma=1, Lambda_xalpha=1, Lambda_yk=1, Lambda_Vy=1,
    Lambda_Vyk=1,
    # combined tyre's ellipse rule
    f_Cx1=0.001, f_Cy1=0.001, f_Bx1=1, f_By1=1, f_Rx1=0.1, f_Ry1=0.1,
)

# A record with every term switched on (the C++ test builds the same record).
CAR_TUNED = dict(CAR_DEFAULTS)
CAR_TUNED.update(
    F_zo=4000, V_o=3, q_sy1=0.012, q_sy2=0.02,
    p_Cx1=1.6, p_Dx1=1.1, p_Dx2=-0.05, p_Ex1=-0.4, p_Ex2=0.1, p_Ex3=0.05, p_Ex4=0.2, p_Kx1=14, p_Kx2=8,
    p_Kx3=-0.5, p_Hx1=0.002, p_Hx2=-0.001, p_Vx1=0.01, p_Vx2=0.005,
    p_Cy1=1.4, p_Dy1=0.95, p_Dy2=-0.08, p_Dy3=0.5, p_Ey1=-0.8, p_Ey2=-0.1, p_Ey3=0.1, p_Ey4=0.2, p_Ey5=-0.5,
    p_Ky1=11, p_Ky2=1.6, p_Ky3=0.3, p_Ky4=1.9, p_Ky5=0.4, p_Ky6=2.2, p_Ky7=0.1, p_Hy1=0.001, p_Hy2=0.002,
    p_Vy1=0.01, p_Vy2=0.02, p_Vy3=0.12, p_Vy4=0.1, Epsilon_V=0.2, A_mu=8,
    r_Bx1=6, r_Bx2=7, r_Bx3=0.5, r_Cx1=1.1, r_Hx1=0.01, r_Ex1=0.8, r_Ex2=0.1,
    r_By1=6.5, r_By2=2.2, r_By3=0.01, r_By4=0.3, r_Cy1=1.05, r_Ey1=0.7, r_Ey2=-0.1, r_Hy1=0.015, r_Hy2=0.01,
    r_Vy1=0.05, r_Vy2=0.02, r_Vy3=-0.15, r_Vy4=12, r_Vy5=1.8, r_Vy6=9,
    Lambda_Fzo=1.1, Lambda_Cx=0.95, Lambda_Cy=1.05, Lambda_Ex=0.9, Lambda_Ey=1.1, Lambda_Kxk=0.9, Lambda_Vx=1.2,
    Lambda_Kyalpha=0.95, Lambda_Hx=1.1, Lambda_Hy=0.9, Lambda_Kygamma=1.2, Lambda_xalpha=0.9, Lambda_yk=1.1,
    Lambda_Vy=0.8, Lambda_Vyk=0.7,
)


def car_model(s, inp, radius, combined_ellipse=False):
    s = {k: F(v) for k, v in s.items()}
    F_z, V_cx, V_cy, V_sx, V_sy = inp["F_z"], inp["V_cx"], inp["V_cy"], inp["V_sx"], inp["V_sy"]
    gamma, omega = inp["gamma"], inp["omega"]
    L_muV, L_mux, L_muy, L_My = inp["L_muV"], inp["L_mux"], inp["L_muy"], inp["L_My"]
    R = F(radius)

    # 1. common terms
    gs = sin(gamma)
    Fzo_ = s["Lambda_Fzo"] * s["F_zo"]
    dfz = (F_z - Fzo_) / Fzo_
    Vs = length(V_sx, V_sy)
    ls_x = L_mux / (1 + Vs * L_muV / s["V_o"])
    ls_y = L_muy / (1 + Vs * L_muV / s["V_o"])
    lt_x = s["A_mu"] * ls_x / (1 + (s["A_mu"] - 1) * ls_x)
    lt_y = s["A_mu"] * ls_y / (1 + (s["A_mu"] - 1) * ls_y)

    # 2. pure longitudinal
    kappa = -V_sx / slip_denominator(V_cx)
    S_Hx = s["Lambda_Hx"] * (s["p_Hx1"] + s["p_Hx2"] * dfz)
    k_x = kappa + S_Hx
    K_xk = s["Lambda_Kxk"] * (s["p_Kx1"] + s["p_Kx2"] * dfz) * F_z * exp(s["p_Kx3"] * dfz)
    S_Vx = s["Lambda_Vx"] * (s["p_Vx1"] + s["p_Vx2"] * dfz) * F_z * (abs(V_cx) / (abs(V_cx) + s["Epsilon_V"])) * lt_x
    C_x = s["p_Cx1"] * s["Lambda_Cx"]
    mu_x = ls_x * (s["p_Dx1"] + s["p_Dx2"] * dfz)
    D_x = F_z * mu_x
    E_x = s["Lambda_Ex"] * (s["p_Ex1"] + s["p_Ex2"] * dfz + s["p_Ex3"] * (dfz * dfz)) * (1 - s["p_Ex4"] * sgn(k_x))
    B_x = K_xk / (C_x * D_x + F(0.001))
    Bk = B_x * k_x
    F_xo = S_Vx + D_x * sin(C_x * atan(Bk - E_x * (Bk - atan(Bk))))

    # 3. pure lateral
    alpha = -V_cy / slip_denominator(V_cx)
    gs2 = gs * gs
    K_ya = s["Lambda_Kyalpha"] * s["p_Ky1"] * Fzo_ * sin(s["p_Ky4"] * atan(F_z / ((s["p_Ky2"] + s["p_Ky5"] * gs2) * Fzo_))) \
        / (1 + s["p_Ky3"] * gs2)
    mu_y = ls_y * (s["p_Dy1"] + s["p_Dy2"] * dfz) / (1 + s["p_Dy3"] * gs2)
    S_Vyg = F_z * (s["p_Vy3"] + s["p_Vy4"] * dfz) * gs * s["Lambda_Kygamma"] * lt_y
    K_yg0 = s["Lambda_Kygamma"] * (s["p_Ky6"] + s["p_Ky7"] * dfz) * F_z
    S_Hy = (K_yg0 * gs - S_Vyg) / (K_ya + F(0.001)) + s["Lambda_Hy"] * (s["p_Hy1"] + s["p_Hy2"] * dfz)
    alpha_y = alpha + S_Hy
    E_y = s["Lambda_Ey"] * (s["p_Ey1"] + s["p_Ey2"] * dfz) * (1 + s["p_Ey5"] * gs2 - (s["p_Ey3"] + s["p_Ey4"] * gs) * sgn(alpha_y))
    C_y = s["p_Cy1"] * s["Lambda_Cy"]
    D_y = F_z * mu_y
    B_y = K_ya / (C_y * D_y + F(0.001))
    S_Vy = F_z * lt_y * s["Lambda_Vy"] * (s["p_Vy1"] + s["p_Vy2"] * dfz) + S_Vyg
    Ba = B_y * alpha_y
    F_yo = S_Vy + D_y * sin(C_y * atan(Ba - E_y * (Ba - atan(Ba))))

    if combined_ellipse:
        ux = kappa / s["f_Rx1"]
        uy = alpha / s["f_Ry1"]
        e = length(ux, uy)
        w_x, w_y = F(1), F(1)
        if e > F(0.01):
            w_x = fmax(pw(abs(ux) / e, s["f_Bx1"]), s["f_Cx1"])
            w_y = fmax(pw(abs(uy) / e, s["f_By1"]), s["f_Cy1"])
        F_x = F_xo * w_x
        F_y = F_yo * w_y
    else:
        def weight(B, C, E, x):
            Bx = B * x
            return cos(C * atan(Bx - E * (Bx - atan(Bx))))

        # 4. combined longitudinal
        B_xa = s["Lambda_xalpha"] * (s["r_Bx1"] + s["r_Bx3"] * gs2) * cos(atan(s["r_Bx2"] * kappa))
        C_xa = s["r_Cx1"]
        E_xa = s["r_Ex1"] + s["r_Ex2"] * dfz
        S_Hxa = s["r_Hx1"]
        alpha_s = alpha + S_Hxa
        G_xa = weight(B_xa, C_xa, E_xa, alpha_s) / weight(B_xa, C_xa, E_xa, S_Hxa)
        F_x = G_xa * F_xo

        # 5. combined lateral
        B_yk = s["Lambda_yk"] * (s["r_By1"] + s["r_By4"] * gs2) * cos(atan(s["r_By2"] * (alpha - s["r_By3"])))
        C_yk = s["r_Cy1"]
        E_yk = s["r_Ey1"] + s["r_Ey2"] * dfz
        S_Hyk = s["r_Hy1"] + s["r_Hy2"] * dfz
        k_S = kappa + S_Hyk
        G_yk = weight(B_yk, C_yk, E_yk, k_S) / weight(B_yk, C_yk, E_yk, S_Hyk)
        D_Vyk = mu_y * F_z * (s["r_Vy1"] + s["r_Vy2"] * dfz + s["r_Vy3"] * gs) * cos(atan(s["r_Vy4"] * alpha))
        S_Vyk = s["Lambda_Vyk"] * D_Vyk * sin(s["r_Vy5"] * atan(s["r_Vy6"] * kappa))
        F_y = G_yk * F_yo + S_Vyk

    # 6. rolling resistance
    M_y = -F_z * R * (s["q_sy1"] * atan(R * omega / s["V_o"]) + s["q_sy2"] * F_x / Fzo_) * L_My
    return F_x, F_y, kappa, alpha, M_y


# ---------------------------------------------------------------------------------------------
# Classic car tyre
CLASSIC_A = [1.3, -49, 1216, 1632, 11, 0.006, -0.004, -0.4, 0.003, -0.002, 0.1, -0.005, -0.03, 0.08]
CLASSIC_B = [1.65, -21.3, 1144, 49.6, 226, 0.069, -0.006, 0.056, 0.486]


def classic_model(a, b, inp):
    a = [F(v) for v in a]
    b = [F(v) for v in b]
    F_z, V_cx, V_cy, V_sx, gamma = inp["F_z"], inp["V_cx"], inp["V_cy"], inp["V_sx"], inp["gamma"]
    grip = F(1)

    def patan(x):
        a_ = abs(x)
        return (1 + F(1.1) * a_) * x / (1 + F(2) / F(3.1415927) * (F(1.6) * a_ + F(1.1) * (x * x)))

    def longitudinal(Fz, sl):
        C = b[0]
        D = grip * (b[1] * (Fz * Fz) + b[2] * Fz)
        BCD = (b[3] * (Fz * Fz) + b[4] * Fz) * exp(-b[5] * Fz)
        x = sl * 100
        Bx = x * BCD / (C * D)
        E = b[8] + b[6] * (Fz * Fz) + b[7] * Fz
        return D * sin(C * patan(Bx - E * (Bx - patan(Bx))))

    def lateral(Fz, sl, gd):
        C = a[0]
        D = grip * (a[1] * (Fz * Fz) + a[2] * Fz)
        BCD = a[3] * sin(2 * patan(Fz / a[4])) * (1 - a[5] * abs(gd))
        x = sl
        Bx = x * BCD / (C * D)
        E = a[6] * Fz + a[7]
        S_V = a[13] + a[11] * Fz * gd + a[12] * Fz
        return D * sin(C * patan(Bx - E * (Bx - patan(Bx)))) + S_V

    d = slip_denominator(V_cx)
    kappa = -V_sx / d
    alpha = -V_cy / d
    Fz = fmin(F_z * F(0.001), F(20))
    ux = kappa / F(0.3)
    uy = alpha / F(0.3)
    p = fmax(length(ux, uy), F(0.0001))
    F_long = longitudinal(Fz, p * ux)
    F_lat = lateral(Fz, p * uy, gamma * F(57.29578))
    if math.isnan(F_long.v) or math.isinf(F_long.v):
        F_long = F(0)
    if math.isnan(F_lat.v) or math.isinf(F_lat.v):
        F_lat = F(0)
    return abs(ux) / p * F_long, abs(uy) / p * F_lat, kappa, alpha, F(1)


# ---------------------------------------------------------------------------------------------
# Motorcycle tyre
MOTO_DEFAULTS = dict(
    F_zo=2000, V_o=2.943,
    p_Cx1=1.65, p_Dx1=1, p_Dx2=0, p_Ex1=-0.5, p_Ex2=0, p_Ex3=0, p_Ex4=0, p_Kx1=12, p_Kx2=10, p_Kx3=-0.6,
    p_Vx1=0, p_Vx2=0,
    p_Cy1=1.15, p_Cy2=0.45, p_Dy1=1, p_Dy2=0, p_Dy3=0, p_Ey1=-1, p_Ey2=0, p_Ey3=0, p_Ey4=0, p_Ey5=-1, p_Ky1=2,
    p_Ky2=1.5, p_Ky3=0, p_Ky4=2, p_Ky5=0, p_Ky6=0.8, p_Ky7=0, p_Hy1=0,
    q_sy1=0.5, q_sy2=0, Epsilon_V=0.1, A_mu=10,
    r_Bx1=5, r_Bx2=8, r_Bx3=0, r_Cx1=0.8, r_Hx1=0,
    r_By1=0.6, r_By2=2.5, r_By3=0, r_By4=0, r_Cy1=1, r_Hy1=0.02, r_Vy1=0, r_Vy2=0, r_Vy3=-0.2, r_Vy4=14,
    r_Vy5=1.9, r_Vy6=10,
    Lambda_Fzo=1, Lambda_Cx=1, Lambda_Cy=1, Lambda_Ex=1, Lambda_Ey=1, Lambda_Kxk=1, Lambda_My=1, Lambda_Vx=1,
    Lambda_Kyalpha=1, Lambda_Hy=1, Lambda_Cgamma=1, Lambda_Kygamma=1, Lambda_Egamma=1, Lambda_xalpha=1,
    Lambda_yk=1, Lambda_Vyk=1,
)

MOTO_TUNED = dict(MOTO_DEFAULTS)
MOTO_TUNED.update(
    F_zo=1800, V_o=3, p_Cx1=1.6, p_Dx1=1.2, p_Dx2=-0.1, p_Ex1=-0.3, p_Ex2=0.1, p_Ex3=0.02, p_Ex4=0.1,
    p_Kx1=20, p_Kx2=5, p_Kx3=-0.4, p_Vx1=0.01, p_Vx2=0.02,
    p_Cy1=1.2, p_Cy2=0.5, p_Dy1=1.3, p_Dy2=-0.1, p_Dy3=0.3, p_Ey1=-0.6, p_Ey2=0.2, p_Ey3=0.1, p_Ey4=0.3,
    p_Ey5=-0.8, p_Ky1=22, p_Ky2=1.7, p_Ky3=1.2, p_Ky4=0.5, p_Ky5=0.2, p_Ky6=1.1, p_Ky7=0.1, p_Hy1=0.002,
    q_sy1=0.012, q_sy2=0.01, Epsilon_V=0.15, A_mu=9,
    r_Bx1=6, r_Bx2=7, r_Bx3=0.3, r_Cx1=0.9, r_Hx1=0.01,
    r_By1=5, r_By2=2.4, r_By3=0.02, r_By4=0.2, r_Cy1=1.05, r_Hy1=0.015, r_Vy1=0.05, r_Vy2=0.02, r_Vy3=-0.1,
    r_Vy4=12, r_Vy5=1.8, r_Vy6=9,
    Lambda_Fzo=1.05, Lambda_Cx=0.95, Lambda_Cy=1.02, Lambda_Ex=0.9, Lambda_Ey=1.1, Lambda_Kxk=0.9, Lambda_My=1.1,
    Lambda_Vx=1.2, Lambda_Kyalpha=0.95, Lambda_Hy=0.9, Lambda_Cgamma=1.1, Lambda_Kygamma=1.05, Lambda_Egamma=0.9,
    Lambda_xalpha=0.95, Lambda_yk=1.1, Lambda_Vyk=0.8,
)
MOTO_TUNED_WHEEL = dict(radius=0.31, dMuTodTx=-0.002, dCTodTx=0.001, dMuTodTy=-0.003, dCTodTy=0.002)
DEFAULT_WHEEL = dict(radius=0.3, dMuTodTx=0, dCTodTx=0, dMuTodTy=0, dCTodTy=0)


def moto_model(s, wheel, inp):
    s = {k: F(v) for k, v in s.items()}
    w = {k: F(v) for k, v in wheel.items()}
    F_z, V_cx, V_cy, V_sx, V_sy = inp["F_z"], inp["V_cx"], inp["V_cy"], inp["V_sx"], inp["V_sy"]
    g = inp["gamma"]
    L_muV, L_mux, L_muy, L_My = inp["L_muV"], inp["L_mux"], inp["L_muy"], inp["L_My"]
    dT = inp["T_wheel"] - inp["T_base"]

    # 1.
    Fzo_ = s["Lambda_Fzo"] * s["F_zo"]
    dfz = (F_z - Fzo_) / Fzo_
    g2 = g * g

    # 2. pure longitudinal
    kappa = -V_sx / slip_denominator(V_cx)
    K_xk0 = s["Lambda_Kxk"] * (s["p_Kx1"] + s["p_Kx2"] * dfz) * F_z * exp(s["p_Kx3"] * dfz)
    K_xk = K_xk0 * (1 + dT * w["dCTodTx"])
    Vs = length(V_sx, V_sy)
    ls_x = L_mux / (1 + Vs * L_muV / s["V_o"])
    lt_x = s["A_mu"] * ls_x / (1 + (s["A_mu"] - 1) * ls_x)
    S_Vx = s["Lambda_Vx"] * (s["p_Vx1"] + s["p_Vx2"] * dfz) * F_z * (abs(V_cx) / (abs(V_cx) + s["Epsilon_V"])) * lt_x
    S_Hx = -(s["q_sy1"] * F_z * s["Lambda_My"] + S_Vx) / K_xk
    k_x = kappa + S_Hx
    mu_x = ls_x * (s["p_Dx1"] + s["p_Dx2"] * dfz)
    D_x = mu_x * F_z * (1 + dT * w["dMuTodTx"])
    E_x = s["Lambda_Ex"] * (s["p_Ex1"] + s["p_Ex2"] * dfz + s["p_Ex3"] * (dfz * dfz)) * (1 - s["p_Ex4"] * sgn(k_x))
    C_x = s["p_Cx1"] * s["Lambda_Cx"]
    B_x = K_xk / (C_x * D_x + F(0.001))
    Bk = B_x * k_x
    F_xo = S_Vx + D_x * sin(C_x * atan(Bk - E_x * (Bk - atan(Bk))))

    # 3. pure lateral
    alpha = -V_cy / slip_denominator(V_cx)
    alpha_y = alpha + s["p_Hy1"] * s["Lambda_Hy"]
    ls_y = L_muy / (1 + Vs * L_muV / s["V_o"])
    mu_y = ls_y * s["p_Dy1"] * exp(s["p_Dy2"] * dfz) / (1 + s["p_Dy3"] * g2)
    D_y = mu_y * F_z * (1 + dT * w["dMuTodTy"])
    E_y = s["Lambda_Ey"] * (s["p_Ey1"] + s["p_Ey2"] * g2 + (s["p_Ey3"] + s["p_Ey4"] * g) * sgn(alpha_y))
    K_ya0 = s["Lambda_Kyalpha"] * s["p_Ky1"] * Fzo_ * sin(s["p_Ky2"] * atan(F_z / ((s["p_Ky3"] + s["p_Ky4"] * g2) * Fzo_)))
    K_ya = K_ya0 / (1 + s["p_Ky5"] * g2) * (1 + dT * w["dCTodTy"])
    K_yg = s["Lambda_Kygamma"] * (s["p_Ky6"] + s["p_Ky7"] * dfz) * F_z
    C_y = s["p_Cy1"] * s["Lambda_Cy"]
    C_g = s["p_Cy2"] * s["Lambda_Cgamma"]
    E_g = s["p_Ey5"] * s["Lambda_Egamma"]
    B_y = K_ya / (C_y * D_y + F(0.001))
    B_g = K_yg / (C_g * D_y + F(0.001))
    Ba = B_y * alpha_y
    Bg = B_g * g
    F_yo = D_y * sin(C_y * atan(Ba - E_y * (Ba - atan(Ba))) + C_g * atan(Bg - E_g * (Bg - atan(Bg))))

    # 4. combined longitudinal
    B_xa = s["Lambda_xalpha"] * (s["r_Bx1"] + s["r_Bx3"] * g2) * cos(atan(s["r_Bx2"] * kappa))
    G_xao = cos(s["r_Cx1"] * atan(B_xa * s["r_Hx1"]))
    G_xa = cos(s["r_Cx1"] * atan(B_xa * (alpha + s["r_Hx1"]))) / G_xao
    F_x = F_xo * G_xa

    # 5. combined lateral
    B_yk = s["Lambda_yk"] * (s["r_By1"] + s["r_By4"] * g2) * cos(atan(s["r_By2"] * (alpha - s["r_By3"])))
    G_yko = cos(s["r_Cy1"] * atan(B_yk * s["r_Hy1"]))
    G_yk = cos(s["r_Cy1"] * atan(B_yk * (kappa + s["r_Hy1"]))) / G_yko
    D_Vyk = mu_y * F_z * (s["r_Vy1"] + s["r_Vy2"] * dfz + s["r_Vy3"] * g) * cos(atan(s["r_Vy4"] * alpha))
    S_Vyk = s["Lambda_Vyk"] * D_Vyk * sin(s["r_Vy5"] * atan(s["r_Vy6"] * kappa))
    F_y = G_yk * F_yo + S_Vyk

    # 6.
    M_y = -F_z * w["radius"] * (s["q_sy1"] + s["q_sy2"] * F_x / Fzo_) * L_My
    return F_x, F_y, kappa, alpha, M_y


# ---------------------------------------------------------------------------------------------
def inputs(F_z, V_cx, V_cy, V_sx, gamma=0, omega=0, L_muV=0, L_mux=1, L_muy=1, L_My=1, T_base=20, T_wheel=20):
    d = dict(F_z=F_z, V_cx=V_cx, V_cy=V_cy, V_sx=V_sx, V_sy=V_cy, gamma=gamma, omega=omega, L_muV=L_muV,
             L_mux=L_mux, L_muy=L_muy, L_My=L_My, T_base=T_base, T_wheel=T_wheel)
    return {k: F(v) for k, v in d.items()}


def hexf(x):
    v = x.v
    if v == 0:
        return "-0.0f" if math.copysign(1, v) < 0 else "0.0f"
    if math.isnan(v):
        return "kNaN"
    if math.isinf(v):
        return "kInf" if v > 0 else "-kInf"
    h = float(v).hex()  # e.g. 0x1.4000000000000p+3
    mant, exp_ = h.split("p")
    mant = mant.rstrip("0").rstrip(".")
    return f"{mant}p{exp_}f"


def short(x):
    """The shortest decimal literal that reads back as this float32."""
    v = x.v
    if v == int(v):
        return str(int(v))
    for n in range(1, 12):
        t = "%.*g" % (n, v)
        if r32(float(t)) == v:
            return t + "f"
    return repr(v) + "f"


def row(name, inp, out, record=None):
    fields = ["F_z", "V_cx", "V_cy", "V_sx", "gamma", "omega", "L_muV", "L_mux", "L_muy", "L_My", "T_base",
              "T_wheel"]
    ins = "{" + ", ".join(short(inp[k]) for k in fields) + "}"
    if record is not None:
        ins = ("Record::Defaults" if record == "default" else "Record::Tuned") + ", " + ins
    outs = "{" + ", ".join(hexf(o) for o in out) + "}},"
    head = f'      {{"{name}", {ins},'
    if len(head) > 120:
        head = f'      {{"{name}",\n       {ins},'
    return head + "\n       " + outs


CAR_CASES = [
    ("defaults, braking in a left turn", "default", inputs(4000, 20, -1.5, 1.2, gamma=0.02, omega=62.7)),
    ("defaults, nominal load, driving, wet surface", "default",
     inputs(3500, 10, 2, -3, gamma=-0.05, omega=43.3, L_muV=0.02, L_mux=0.9, L_muy=0.8, L_My=1.2)),
    ("defaults, at rest with wheelspin", "default", inputs(2500, 0.0005, 0.3, -0.4, omega=1.3)),
    ("defaults, large slips", "default", inputs(4500, 8, 6, 7.5, gamma=0.01, omega=1.6)),
    ("every term, braking in a right turn", "tuned",
     inputs(5000, 15, 3, 2, gamma=0.04, omega=43.3, L_muV=0.01, L_mux=0.95, L_muy=1.05, L_My=0.9)),
    ("every term, driving with negative camber", "tuned",
     inputs(3000, 12, -0.8, -1.1, gamma=-0.06, omega=43.7, L_muV=0.03, L_mux=1.1, L_muy=0.9, L_My=1.1)),
]

MOTO_CASES = [
    ("defaults, leaning 0.5 rad in a turn", "default", inputs(1500, 12, 0.4, -0.3, gamma=0.5, omega=41)),
    ("every term, hot tread, leaning right and braking", "tuned",
     inputs(2200, 18, -0.9, 1.4, gamma=-0.7, omega=53.5, L_muV=0.02, L_mux=0.9, L_muy=1.1, L_My=1.2, T_base=15,
            T_wheel=60)),
    ("every term, cold tread, upright, driving", "tuned",
     inputs(1600, 9, 0.2, -0.8, gamma=0.05, omega=31.6, T_base=25, T_wheel=5)),
    ("every term, at rest with wheelspin", "tuned", inputs(1900, 0, 0.05, -0.5, gamma=0.2, omega=1.6)),
]

CLASSIC_CASES = [
    ("braking in a left turn", inputs(4000, 20, -1.5, 1.2, gamma=0.02)),
    ("driving, small slip", inputs(3000, 15, 0.3, -0.45, gamma=-0.03)),
    ("pure cornering", inputs(5000, 25, 2.5, 0)),
    ("load above the cap", inputs(26000, 20, -1.5, 1.2, gamma=0.02)),
]


def main():
    print("atan(1) =", hexf(atan(F(1))), atan(F(1)).v)
    print("// car: {F_x, F_y, slip.x, slip.y, M_y}")
    for name, rec, inp in CAR_CASES:
        s = CAR_DEFAULTS if rec == "default" else CAR_TUNED
        print(row(name, inp, car_model(s, inp, 0.3 if rec == "default" else 0.32), rec))
    print("// combined, ellipse rule")
    for name, rec, inp in CAR_CASES:
        s = CAR_DEFAULTS if rec == "default" else CAR_TUNED
        print(row(name, inp, car_model(s, inp, 0.3 if rec == "default" else 0.32, combined_ellipse=True), rec))
    print("// classic")
    for name, inp in CLASSIC_CASES:
        print(row(name, inp, classic_model(CLASSIC_A, CLASSIC_B, inp)))
    print("// moto")
    for name, rec, inp in MOTO_CASES:
        s, w = (MOTO_DEFAULTS, DEFAULT_WHEEL) if rec == "default" else (MOTO_TUNED, MOTO_TUNED_WHEEL)
        print(row(name, inp, moto_model(s, w, inp), rec))


if __name__ == "__main__":
    main()
