// The navigation module's JavaScript side on the web: drives Recast/Detour's WebAssembly build from the
// npm packages @recast-navigation/core and @recast-navigation/wasm (the page loads them and hands over
// the library's low-level `Raw` API as globalThis.MagbotsRaw before the game starts). The C++ side
// (engine/nav/web/*.cpp) calls the functions below through EM_JS; numbers and arrays cross through the
// game's own heap (HEAPF32, HEAP32, HEAPU8), never as objects.
var MagbotsNav = (function () {
  'use strict';
  const worlds = new Map();  // id -> { navMesh, query, crowd, filter, agents }
  let nextWorld = 1;
  // Scratch objects of the library, made once (no allocation per frame beyond the library's own).
  let scratch = null;

  function raw() {
    const R = globalThis.MagbotsRaw;
    if (!R || !R.Module) throw new Error('the navigation library is not loaded');
    return R;
  }
  function M() { return raw().Module; }
  function vec(ptr) { const i = ptr >> 2; return [HEAPF32[i], HEAPF32[i + 1], HEAPF32[i + 2]]; }
  function writeVec(ptr, x, y, z) { const i = ptr >> 2; HEAPF32[i] = x; HEAPF32[i + 1] = y; HEAPF32[i + 2] = z; }
  function sc() {
    if (!scratch) {
      const m = M();
      scratch = {
        ref: new m.UnsignedIntRef(), pt: new m.Vec3(), over: new m.BoolRef(), height: new m.FloatRef(),
        visited: new m.UnsignedIntArray(), path: new m.UnsignedIntArray(), params: new m.dtCrowdAgentParams(),
      };
      scratch.visited.resize(16);
    }
    return scratch;
  }

  // Bake: the same Recast steps, in the same order and with the same configuration, as the desktop
  // build's NavMeshBuilder. cfg (floats): cs ch slope walkableHeight walkableClimb walkableRadius
  // maxEdgeLen maxSimplificationError minRegionArea mergeRegionArea maxVertsPerPoly detailSampleDist
  // detailSampleMaxError bmin[3] bmax[3] width height agentHeight agentRadius agentClimb.
  // out (ints): [0] step that failed (0: none), [1] data pointer (game heap, malloc'd), [2] size,
  // [3] polygons, [4] vertices, [5] contours.
  function bake(vertsPtr, nv, trisPtr, nt, walkPtr, cfgPtr, outPtr) {
    const R = raw(), m = R.Module, rc = R.Recast;
    const c = HEAPF32.subarray(cfgPtr >> 2, (cfgPtr >> 2) + 24);
    const o = outPtr >> 2;
    for (let i = 0; i < 6; ++i) HEAP32[o + i] = 0;
    const verts = new m.FloatArray(), tris = new m.IntArray(), areas = new m.UnsignedCharArray();
    const ctx = new m.rcContext();
    const free = [];
    try {
      fill(verts, Float32Array, HEAPF32.subarray(vertsPtr >> 2, (vertsPtr >> 2) + nv * 3));
      fill(tris, Int32Array, HEAP32.subarray(trisPtr >> 2, (trisPtr >> 2) + nt * 3));
      areas.resize(nt);
      for (let i = 0; i < nt; ++i) areas.set(i, 0);
      rc.markWalkableTriangles(ctx, c[2], verts, nv, tris, nt, areas);
      // Only the walkable sources' triangles may be walked on: obstacles stay solid.
      for (let i = 0; i < nt; ++i) if (!HEAPU8[walkPtr + i]) areas.set(i, 0);
      const bmin = [c[13], c[14], c[15]], bmax = [c[16], c[17], c[18]];
      const width = c[19] | 0, height = c[20] | 0;
      const solid = rc.allocHeightfield(); free.push(() => rc.freeHeightfield(solid));
      if (!rc.createHeightfield(ctx, solid, width, height, bmin, bmax, c[0], c[1])) return fail(o, 1);
      if (!rc.rasterizeTriangles(ctx, verts, nv, tris, areas, nt, solid, c[4] | 0)) return fail(o, 2);
      rc.filterLowHangingWalkableObstacles(ctx, c[4] | 0, solid);
      rc.filterLedgeSpans(ctx, c[3] | 0, c[4] | 0, solid);
      rc.filterWalkableLowHeightSpans(ctx, c[3] | 0, solid);
      const chf = rc.allocCompactHeightfield(); free.push(() => rc.freeCompactHeightfield(chf));
      if (!rc.buildCompactHeightfield(ctx, c[3] | 0, c[4] | 0, solid, chf)) return fail(o, 3);
      if (!rc.erodeWalkableArea(ctx, c[5] | 0, chf)) return fail(o, 4);
      if (!rc.buildDistanceField(ctx, chf)) return fail(o, 5);
      if (!rc.buildRegions(ctx, chf, 0, c[8] | 0, c[9] | 0)) return fail(o, 6);
      const cset = rc.allocContourSet(); free.push(() => rc.freeContourSet(cset));
      if (!rc.buildContours(ctx, chf, c[7], c[6] | 0, cset, m.RC_CONTOUR_TESS_WALL_EDGES)) return fail(o, 7);
      HEAP32[o + 5] = cset.get_nconts();
      if (cset.get_nconts() === 0) return fail(o, 8);
      const pmesh = rc.allocPolyMesh(); free.push(() => rc.freePolyMesh(pmesh));
      if (!rc.buildPolyMesh(ctx, cset, c[10] | 0, pmesh)) return fail(o, 9);
      const dmesh = rc.allocPolyMeshDetail(); free.push(() => rc.freePolyMeshDetail(dmesh));
      if (!rc.buildPolyMeshDetail(ctx, pmesh, chf, c[11], c[12], dmesh)) return fail(o, 10);
      const npolys = pmesh.get_npolys();
      HEAP32[o + 3] = npolys;
      HEAP32[o + 4] = pmesh.get_nverts();
      if (npolys === 0) return fail(o, 11);
      if (pmesh.get_nverts() >= 0xfffe) return fail(o, 12);
      const walkable = rc.WALKABLE_AREA;
      for (let i = 0; i < npolys; ++i) {
        const a = pmesh.get_areas(i);
        pmesh.set_flags(i, a === walkable ? 1 : 0);
        if (a === walkable) pmesh.set_areas(i, 0);
      }
      const params = new m.dtNavMeshCreateParams(); free.push(() => m.destroy(params));
      R.DetourNavMeshBuilder.setPolyMeshCreateParams(params, pmesh);
      R.DetourNavMeshBuilder.setPolyMeshDetailCreateParams(params, dmesh);
      params.set_walkableHeight(c[21]);
      params.set_walkableRadius(c[22]);
      params.set_walkableClimb(c[23]);
      params.set_cs(c[0]);
      params.set_ch(c[1]);
      params.set_buildBvTree(true);
      const made = R.DetourNavMeshBuilder.createNavMeshData(params);
      if (!made.get_success()) return fail(o, 13);
      const data = made.get_navMeshData();
      const size = data.get_size();
      const bytes = new Uint8Array(m.HEAPU8.buffer, data.getDataPointer(), size);
      const dst = _malloc(size);
      HEAPU8.set(bytes, dst);
      data.free();
      HEAP32[o + 1] = dst;
      HEAP32[o + 2] = size;
      return 0;
    } catch (e) {
      err('navigation bake: ' + e);
      return fail(o, 99);
    } finally {
      for (let i = free.length - 1; i >= 0; --i) free[i]();
      m.destroy(verts); m.destroy(tris); m.destroy(areas); m.destroy(ctx);
    }
  }
  function fail(o, step) { HEAP32[o] = step; return step; }
  // Copies a typed array of the game's heap into one of the library's arrays (as the library's own
  // wrappers do: resize, then write through a view of its heap).
  function fill(array, View, values) {
    array.resize(values.length);
    const heap = View === Float32Array ? 'HEAPF32' : View === Int32Array ? 'HEAP32' : 'HEAPU8';
    new View(M()[heap].buffer, array.getDataPointer(), values.length).set(values);
  }

  // A navigation mesh, its query and its crowd from Detour tile data. avoid (floats, 4 x 4): per
  // avoidance quality velBias adaptiveDivs adaptiveRings adaptiveDepth. Returns the world's id, or
  // -1 (data rejected) / -2 (queries could not be set up).
  function createWorld(dataPtr, size, maxAgents, maxRadius, queryNodes, avoidPtr) {
    const R = raw(), m = R.Module;
    // The tile data goes to the mesh, which owns it from then on (Detour frees it with the mesh): the
    // array is not destroyed here.
    const data = new m.UnsignedCharArray();
    fill(data, Uint8Array, HEAPU8.subarray(dataPtr, dataPtr + size));
    const navMesh = new m.NavMesh();
    const ok = navMesh.initSolo(data);
    if (!ok) { m.destroy(data); navMesh.destroy(); return -1; }
    const query = new m.NavMeshQuery();
    const crowd = R.Detour.allocCrowd();
    if (!R.Detour.statusSucceed(query.init(navMesh, queryNodes)) || !crowd.init(maxAgents, maxRadius, navMesh.getNavMesh())) {
      R.Detour.freeCrowd(crowd); query.destroy(); navMesh.destroy();
      return -2;
    }
    for (let i = 0; i < 4; ++i) {
      const p = new m.dtObstacleAvoidanceParams();
      const src = crowd.getObstacleAvoidanceParams(0);
      for (const k of ['weightDesVel', 'weightCurVel', 'weightSide', 'weightToi', 'horizTime', 'gridSize'])
        p['set_' + k](src['get_' + k]());
      const a = (avoidPtr >> 2) + i * 4;
      p.set_velBias(HEAPF32[a]);
      p.set_adaptiveDivs(HEAPF32[a + 1]);
      p.set_adaptiveRings(HEAPF32[a + 2]);
      p.set_adaptiveDepth(HEAPF32[a + 3]);
      crowd.setObstacleAvoidanceParams(i, p);
      m.destroy(p);
    }
    const filter = crowd.getEditableFilter(0);
    filter.setIncludeFlags(1);
    filter.setExcludeFlags(0);
    const id = nextWorld++;
    worlds.set(id, { navMesh, query, crowd, filter });
    return id;
  }
  function destroyWorld(id) {
    const w = worlds.get(id);
    if (!w) return;
    const R = raw();
    R.Detour.freeCrowd(w.crowd);
    w.query.destroy();
    w.navMesh.destroy();
    worlds.delete(id);
  }

  // The polygon nearest to pos within ext (0: none); its point goes to outPtr.
  function nearest(id, posPtr, extPtr, outPtr) {
    const w = worlds.get(id), s = sc();
    if (!w) return 0;
    s.ref.value = 0;
    w.query.findNearestPoly(vec(posPtr), vec(extPtr), w.filter, s.ref, s.pt, s.over);
    const ref = s.ref.value >>> 0;
    if (ref) writeVec(outPtr, s.pt.x, s.pt.y, s.pt.z);
    return ref;
  }
  // A path's polygon count (0 on failure); *lastPtr is its last polygon.
  function findPath(id, startRef, endRef, aPtr, bPtr, maxPath, lastPtr) {
    const w = worlds.get(id), s = sc();
    if (!w) return 0;
    s.path.resize(maxPath);
    const status = w.query.findPath(startRef >>> 0, endRef >>> 0, vec(aPtr), vec(bPtr), w.filter, s.path, maxPath);
    if (!raw().Detour.statusSucceed(status)) return 0;
    const n = s.path.get_size();
    HEAPU32[lastPtr >> 2] = n > 0 ? s.path.get(n - 1) >>> 0 : 0;
    return n;
  }

  // params (floats): radius height maxAcceleration maxSpeed collisionQueryRange pathOptimizationRange
  // separationWeight updateFlags obstacleAvoidanceType queryFilterType.
  function fillParams(paramsPtr) {
    const p = sc().params, i = paramsPtr >> 2;
    p.radius = HEAPF32[i]; p.height = HEAPF32[i + 1]; p.maxAcceleration = HEAPF32[i + 2];
    p.maxSpeed = HEAPF32[i + 3]; p.collisionQueryRange = HEAPF32[i + 4];
    p.pathOptimizationRange = HEAPF32[i + 5]; p.separationWeight = HEAPF32[i + 6];
    p.updateFlags = HEAPF32[i + 7] | 0; p.obstacleAvoidanceType = HEAPF32[i + 8] | 0;
    p.queryFilterType = HEAPF32[i + 9] | 0;
    return p;
  }
  function addAgent(id, posPtr, paramsPtr) {
    const w = worlds.get(id);
    return w ? w.crowd.addAgent(vec(posPtr), fillParams(paramsPtr)) : -1;
  }
  function removeAgent(id, idx) { const w = worlds.get(id); if (w) w.crowd.removeAgent(idx); }
  function updateParams(id, idx, paramsPtr) {
    const w = worlds.get(id);
    if (w) w.crowd.updateAgentParameters(idx, fillParams(paramsPtr));
  }
  function requestTarget(id, idx, ref, posPtr) {
    const w = worlds.get(id);
    return w && w.crowd.requestMoveTarget(idx, ref >>> 0, vec(posPtr)) ? 1 : 0;
  }
  function requestVelocity(id, idx, velPtr) {
    const w = worlds.get(id);
    if (w) w.crowd.requestMoveVelocity(idx, vec(velPtr));
  }
  function update(id, dt) {
    const w = worlds.get(id);
    if (w) w.crowd.update(dt, null);
  }
  // Agent state (floats): [0] active [1] state [2] targetState [3] ncorners [4..6] npos [7..9] vel
  // [10..12] target position [13..24] corner points [25..28] corner flags.
  function readAgent(id, idx, outPtr) {
    const w = worlds.get(id);
    if (!w) return;
    const a = w.crowd.getAgent(idx), o = outPtr >> 2;
    HEAPF32[o] = a.get_active() ? 1 : 0;
    HEAPF32[o + 1] = a.get_state();
    HEAPF32[o + 2] = a.get_targetState();
    const n = a.get_ncorners();
    HEAPF32[o + 3] = n;
    for (let k = 0; k < 3; ++k) {
      HEAPF32[o + 4 + k] = a.get_npos(k);
      HEAPF32[o + 7 + k] = a.get_vel(k);
      HEAPF32[o + 10 + k] = a.get_targetPos(k);
    }
    for (let c = 0; c < n && c < 4; ++c) {
      for (let k = 0; k < 3; ++k) HEAPF32[o + 13 + c * 3 + k] = a.get_cornerVerts(c * 3 + k);
      HEAPF32[o + 25 + c] = a.get_cornerFlags(c);
    }
  }
  // Sets the velocity (vel, nvel; dvel too when zeroDesired).
  function setVelocity(id, idx, velPtr, zeroDesired) {
    const w = worlds.get(id);
    if (!w) return;
    const a = w.crowd.getEditableAgent(idx), v = vec(velPtr);
    for (let k = 0; k < 3; ++k) {
      a.set_vel(k, v[k]);
      a.set_nvel(k, v[k]);
      if (zeroDesired) a.set_dvel(k, 0);
    }
  }
  // Moves the agent along the mesh surface toward target (walls stop it, it slides along them) and
  // puts it there: Detour's moveAlongSurface from its polygon, then its corridor starts anew there.
  function moveAgent(id, idx, targetPtr, extPtr) {
    const w = worlds.get(id), s = sc();
    if (!w) return 0;
    const a = w.crowd.getEditableAgent(idx);
    const pos = [a.get_npos(0), a.get_npos(1), a.get_npos(2)];
    s.ref.value = 0;
    w.query.findNearestPoly(pos, vec(extPtr), w.filter, s.ref, s.pt, s.over);
    const start = s.ref.value >>> 0;
    if (!start) return 0;
    const status = w.query.moveAlongSurface(start, pos, vec(targetPtr), w.filter, s.pt, s.visited, 16);
    if (!raw().Detour.statusSucceed(status)) return 0;
    const nvis = s.visited.get_size();
    const end = nvis > 0 ? s.visited.get(nvis - 1) >>> 0 : start;
    const p = [s.pt.x, s.pt.y, s.pt.z];
    if (raw().Detour.statusSucceed(w.query.getPolyHeight(end, p, s.height))) p[1] = s.height.value;
    for (let k = 0; k < 3; ++k) a.set_npos(k, p[k]);
    a.get_corridor().reset(end, p);
    return 1;
  }

  return { bake, createWorld, destroyWorld, nearest, findPath, addAgent, removeAgent, updateParams,
           requestTarget, requestVelocity, update, readAgent, setVelocity, moveAgent };
})();
Module['magbotsNav'] = MagbotsNav;
