/*
 * Stores the coefficients of one car tyre as plain floats with usable defaults and exposes them by
 * name to a visitor. Fields() pairs each JSON key with a pointer to member and needs no instance,
 * so the visitor decides which record to touch and whether to read or write. Nothing here checks
 * ranges or computes forces. The declarations and the visitor list are kept by hand and must stay
 * in step: a coefficient absent from the list is invisible to visitors.
 */
#pragma once
// Coefficients of the Magic Formula car tyre (the `pacejkaSettingsCar` member of a wheel record).
// JSON keys are the field names.
#include "engine/core/reflect.h"

namespace game {

struct WheelSettingsPacejkaCar {
  // nominal load (N) and reference speed (m/s)
  float F_zo = 3500;
  float V_o = 2.943f;
  // rolling resistance
  float q_sy1 = 0.01f;
  float q_sy2 = 0;
  // longitudinal, pure slip
  float p_Cx1 = 1.65f;
  // In the standard formula peak friction is a base plus a slope times the relative load change
  // (load - F_zo) / F_zo; the zero slope in p_Dx2 keeps it independent of load.
  float p_Dx1 = 1;
  float p_Dx2 = 0;
  float p_Ex1 = -0.5f;
  float p_Ex2 = 0;
  float p_Ex3 = 0;
  float p_Ex4 = 0;
  // Standard slip stiffness per unit of load is (p_Kx1 + p_Kx2 * d) * exp(p_Kx3 * d), with d the
  // relative load change. At 4200 N and F_zo 3500, d = 0.2, giving 14 * exp(-0.12), about 12.4.
  float p_Kx1 = 12;
  float p_Kx2 = 10;
  float p_Kx3 = -0.6f;
  // Shifts of 0 keep the longitudinal curve passing through the origin.
  float p_Hx1 = 0;
  float p_Hx2 = 0;
  float p_Vx1 = 0;
  float p_Vx2 = 0;
  // lateral, pure slip
  float p_Cy1 = 1.3f;
  float p_Dy1 = 1;
  float p_Dy2 = 0;
  float p_Dy3 = 0;
  float p_Ey1 = -1;
  float p_Ey2 = 0;
  float p_Ey3 = 0;
  float p_Ey4 = 0;
  float p_Ey5 = -1;
  // In the standard formula cornering stiffness follows p_Ky1 * F_zo * sin(p_Ky4 * atan(load /
  // (p_Ky2 * F_zo))). With these defaults and no camber it peaks at 1.5 * 3500 = 5250 N, at 35000.
  float p_Ky1 = 10;
  float p_Ky2 = 1.5f;
  float p_Ky3 = 0;
  float p_Ky4 = 2;
  float p_Ky5 = 0;
  float p_Ky6 = 2.5f;
  float p_Ky7 = 0;
  float p_Hy1 = 0;
  float p_Hy2 = 0;
  float p_Vy1 = 0;
  float p_Vy2 = 0;
  float p_Vy3 = 0.15f;
  float p_Vy4 = 0;
  // speed terms: low-speed term of the longitudinal vertical shift; digressive friction factor
  float Epsilon_V = 0.1f;
  float A_mu = 10;
  // longitudinal, combined slip
  float r_Bx1 = 5;
  float r_Bx2 = 8;
  float r_Bx3 = 0;
  float r_Cx1 = 1;
  float r_Hx1 = 0;
  float r_Ex1 = 1;
  float r_Ex2 = 0;
  // lateral, combined slip
  float r_By1 = 7;
  float r_By2 = 2.5f;
  float r_By3 = 0;
  float r_By4 = 0;
  float r_Cy1 = 1;
  float r_Ey1 = 1;
  float r_Ey2 = 0;
  float r_Hy1 = 0.02f;
  float r_Hy2 = 0;
  // With the first two at 0, the standard slip-induced lateral shift depends on r_Vy3 times
  // camber, so it vanishes for an upright wheel.
  float r_Vy1 = 0;
  float r_Vy2 = 0;
  float r_Vy3 = -0.2f;
  float r_Vy4 = 14;
  float r_Vy5 = 1.9f;
  float r_Vy6 = 10;
  // scalings of the named terms
  float Lambda_Fzo = 1;
  // Scalings multiply their terms, so 1 is neutral and 0 removes a term.
  float Lambda_Cx = 1;
  float Lambda_Cy = 1;
  float Lambda_Ex = 1;
  float Lambda_Ey = 1;
  float Lambda_Kxk = 1;
  float Lambda_Vx = 1;
  float Lambda_Kyalpha = 1;
  float Lambda_Hx = 1;
  float Lambda_Hy = 1;
  float Lambda_Kygamma = 1;
  float Lambda_xalpha = 1;
  float Lambda_yk = 1;
  float Lambda_Vy = 1;
  float Lambda_Vyk = 1;

  template <class V>
  static void Fields(V& v) {
    using S = WheelSettingsPacejkaCar;
    // All members are floats, so a key paired with the wrong member still compiles; check both
    // halves when editing.
    v("F_zo", &S::F_zo);
    v("V_o", &S::V_o);
    v("q_sy1", &S::q_sy1);
    v("q_sy2", &S::q_sy2);
    v("p_Cx1", &S::p_Cx1);
    v("p_Dx1", &S::p_Dx1);
    v("p_Dx2", &S::p_Dx2);
    v("p_Ex1", &S::p_Ex1);
    v("p_Ex2", &S::p_Ex2);
    v("p_Ex3", &S::p_Ex3);
    v("p_Ex4", &S::p_Ex4);
    v("p_Kx1", &S::p_Kx1);
    v("p_Kx2", &S::p_Kx2);
    v("p_Kx3", &S::p_Kx3);
    v("p_Hx1", &S::p_Hx1);
    v("p_Hx2", &S::p_Hx2);
    v("p_Vx1", &S::p_Vx1);
    v("p_Vx2", &S::p_Vx2);
    v("p_Cy1", &S::p_Cy1);
    v("p_Dy1", &S::p_Dy1);
    v("p_Dy2", &S::p_Dy2);
    v("p_Dy3", &S::p_Dy3);
    v("p_Ey1", &S::p_Ey1);
    v("p_Ey2", &S::p_Ey2);
    v("p_Ey3", &S::p_Ey3);
    v("p_Ey4", &S::p_Ey4);
    v("p_Ey5", &S::p_Ey5);
    v("p_Ky1", &S::p_Ky1);
    v("p_Ky2", &S::p_Ky2);
    v("p_Ky3", &S::p_Ky3);
    v("p_Ky4", &S::p_Ky4);
    v("p_Ky5", &S::p_Ky5);
    v("p_Ky6", &S::p_Ky6);
    v("p_Ky7", &S::p_Ky7);
    v("p_Hy1", &S::p_Hy1);
    v("p_Hy2", &S::p_Hy2);
    v("p_Vy1", &S::p_Vy1);
    v("p_Vy2", &S::p_Vy2);
    v("p_Vy3", &S::p_Vy3);
    v("p_Vy4", &S::p_Vy4);
    v("Epsilon_V", &S::Epsilon_V);
    v("A_mu", &S::A_mu);
    v("r_Bx1", &S::r_Bx1);
    v("r_Bx2", &S::r_Bx2);
    v("r_Bx3", &S::r_Bx3);
    v("r_Cx1", &S::r_Cx1);
    v("r_Hx1", &S::r_Hx1);
    v("r_Ex1", &S::r_Ex1);
    v("r_Ex2", &S::r_Ex2);
    v("r_By1", &S::r_By1);
    v("r_By2", &S::r_By2);
    v("r_By3", &S::r_By3);
    v("r_By4", &S::r_By4);
    v("r_Cy1", &S::r_Cy1);
    v("r_Ey1", &S::r_Ey1);
    v("r_Ey2", &S::r_Ey2);
    v("r_Hy1", &S::r_Hy1);
    v("r_Hy2", &S::r_Hy2);
    v("r_Vy1", &S::r_Vy1);
    v("r_Vy2", &S::r_Vy2);
    v("r_Vy3", &S::r_Vy3);
    v("r_Vy4", &S::r_Vy4);
    v("r_Vy5", &S::r_Vy5);
    v("r_Vy6", &S::r_Vy6);
    v("Lambda_Fzo", &S::Lambda_Fzo);
    v("Lambda_Cx", &S::Lambda_Cx);
    v("Lambda_Cy", &S::Lambda_Cy);
    v("Lambda_Ex", &S::Lambda_Ex);
    v("Lambda_Ey", &S::Lambda_Ey);
    v("Lambda_Kxk", &S::Lambda_Kxk);
    v("Lambda_Vx", &S::Lambda_Vx);
    v("Lambda_Kyalpha", &S::Lambda_Kyalpha);
    v("Lambda_Hx", &S::Lambda_Hx);
    v("Lambda_Hy", &S::Lambda_Hy);
    v("Lambda_Kygamma", &S::Lambda_Kygamma);
    v("Lambda_xalpha", &S::Lambda_xalpha);
    v("Lambda_yk", &S::Lambda_yk);
    v("Lambda_Vy", &S::Lambda_Vy);
    v("Lambda_Vyk", &S::Lambda_Vyk);
  }
};

}  // namespace game
