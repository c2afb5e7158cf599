// The page: the live board, its controls and views, wired to corvale-sim's event stream.
import { connect, post, config, pageId } from "./api.js";
import { Panel, decodeBits } from "./panel.js";
import { Tilt } from "./tilt.js";
import { StripChart } from "./chart.js";
import { BusView } from "./bus.js";
import { readGolden, differences, drawDifferences } from "./golden.js";

const $ = (id) => document.getElementById(id);
const TILT_INTERVAL = 50;  // ms between tilts sent while dragging
const ROWS_INTERVAL = 250; // ms between bus redraws while running
const state = { frame: null, driving: false, golden: null, scrubbing: false };

function log(text) {
  const line = document.createElement("div");
  line.textContent = text;
  $("log").prepend(line);
  while ($("log").childElementCount > 5) $("log").lastElementChild.remove();
}

async function control(path, body) {
  try {
    return await post(path, body);
  } catch (e) {
    log(e.message);
    return null;
  }
}

// Panel uploads drawn over the last second of real time.
const drawn = [];
function drawnPerSecond(f) {
  const now = performance.now();
  if (!drawn.length || drawn[drawn.length - 1].frames !== f.frames) drawn.push({ now, frames: f.frames });
  while (drawn.length && drawn[0].now < now - 1000) drawn.shift();
  return drawn.length;
}

function showStatus(f) {
  $("time").textContent = `${f.t.toFixed(3)} s`;
  $("frames").textContent = String(f.frames);
  $("clock").textContent = `${(f.hz / 1e6).toFixed(f.hz % 1e6 ? 3 : 0)} MHz`;
  $("speed").textContent = f.past ? "history"
    : f.running ? `${f.speed.toFixed(2)}x · ${drawnPerSecond(f)} fps` : "paused";
  $("pace").value = f.pace;
  $("ld2").classList.toggle("on", f.led);
  $("ld2").setAttribute("aria-label", f.led ? "LD2 lit" : "LD2 off");
  $("b1").classList.toggle("pressed", f.button);
  $("panel-text").textContent = f.text.join(" · ");
  $("run").disabled = f.running && !f.past;
  $("pause").disabled = !f.running;
  state.driving = f.driver === pageId();
  $("role").textContent = state.driving
    ? `driving${f.pages > 1 ? ` · ${f.pages - 1} watching` : ""}`
    : "watching";
  $("role").classList.toggle("driving", state.driving);
  $("take-control").hidden = state.driving;
  document.body.classList.toggle("watching", !state.driving);
  document.body.classList.toggle("past", f.past);
  $("console-in").disabled = !state.driving || !f.listening || f.past;
  $("console-state").textContent = f.listening ? "USART2 · listening" : "USART2";
  const [first, last] = f.history;
  const scrubber = $("scrubber");
  scrubber.min = String(first);
  scrubber.max = String(last);
  if (!state.scrubbing) scrubber.value = String(f.cycles);
  $("history-state").textContent = f.past ? `at ${f.t.toFixed(3)} s, frame ${f.frames}` : "live";
  $("continue").disabled = !f.past;
  $("live").disabled = !f.past;
}

function wirePanel(panel, bus) {
  panel.overlay = (ctx, scale) => {
    if (state.golden) drawDifferences(ctx, scale, state.golden, panel.lit);
    if (state.picked) {
      ctx.strokeStyle = "#ff4081";
      ctx.lineWidth = 2;
      ctx.strokeRect(state.picked.x * scale - 2, state.picked.y * scale - 2, scale + 3, scale + 3);
    }
  };
  $("panel").addEventListener("click", (e) => {
    const p = panel.pixelAt(e);
    if (!p) return;
    state.picked = p;
    panel.draw();
    pick(bus, true);
  });
  const drop = $("panel");
  drop.addEventListener("dragover", (e) => {
    e.preventDefault();
    $("golden-drop").classList.add("over");
  });
  drop.addEventListener("dragleave", () => $("golden-drop").classList.remove("over"));
  drop.addEventListener("drop", async (e) => {
    e.preventDefault();
    $("golden-drop").classList.remove("over");
    const file = e.dataTransfer.files[0];
    if (!file) return;
    try {
      state.golden = await readGolden(file);
      $("golden-clear").hidden = false;
      panel.draw();
      showGolden(panel);
    } catch (err) {
      log(err.message);
    }
  });
  $("golden-clear").onclick = () => {
    state.golden = null;
    $("golden-clear").hidden = true;
    $("golden-state").textContent = "";
    panel.draw();
  };
}

// The data byte behind the picked pixel, marked among the bus rows shown (asked again whenever
// other rows come, as the pixel's byte is then another row's).
async function pick(bus, tell) {
  const p = state.picked;
  if (!p) return;
  const reply = await fetch(`/api/pixel?x=${p.x}&y=${p.y}`).then((r) => r.json());
  bus.highlight(reply.source);
  if (!tell) return;
  log(reply.source
    ? `pixel (${p.x}, ${p.y}): byte ${reply.source.byte} of bus row ${reply.source.row}`
    : `pixel (${p.x}, ${p.y}): no data byte set it`);
}

function showGolden(panel) {
  if (!state.golden) return;
  const n = differences(state.golden, panel.lit);
  $("golden-state").textContent = n ? `· ${n} pixels differ` : "· identical";
}

function wireControls(tilt) {
  $("run").onclick = () => control("/api/control", { action: "run" });
  $("pause").onclick = () => control("/api/control", { action: "pause" });
  $("step").onclick = () => control("/api/control", { action: "step" });
  $("reset").onclick = () => control("/api/control", { action: "reset" });
  $("pace").onchange = (e) => control("/api/control", { pace: e.target.value });
  $("take-control").onclick = () => control("/api/take-control");
  $("level").onclick = () => tilt.set(0, 0);
  const b1 = $("b1");
  const press = (pressed) => control("/api/button", { pressed });
  b1.addEventListener("pointerdown", (e) => { b1.setPointerCapture(e.pointerId); press(true); });
  b1.addEventListener("pointerup", () => press(false));
  b1.addEventListener("pointercancel", () => press(false));
  $("console-in").addEventListener("keydown", (e) => {
    if (e.key !== "Enter") return;
    control("/api/console", { text: `${e.target.value}\r` });
    e.target.value = "";
  });
  const scrubber = $("scrubber");
  scrubber.addEventListener("input", () => {
    state.scrubbing = true;
    control("/api/seek", { cycle: Number(scrubber.value) });
  });
  scrubber.addEventListener("change", () => { state.scrubbing = false; });
  $("live").onclick = () => control("/api/control", { action: "live" });
  $("continue").onclick = () => control("/api/continue");
  $("screenshot").onclick = () => $("panel").toBlob((blob) => {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = `corvale-panel-${state.frame ? state.frame.frames : 0}.png`;
    a.click();
  }, "image/png");
  $("trace-seconds").addEventListener("input", (e) => {
    $("vcd").href = `/api/bus.vcd?seconds=${e.target.value}`;
    $("trace").href = `/api/bus.jsonl?seconds=${e.target.value}`;
  });
}

async function start() {
  const style = await config();
  const panel = new Panel($("panel"), style);
  const chart = new StripChart($("chart"));
  const bus = new BusView($("bus-rows"), $("bus-summary"));
  let lastTilt = 0, tiltTimer = 0;
  const tilt = new Tilt($("tilt-stage"), $("tilt-board"), (g, final) => {
    $("g").textContent = `${g.map((v) => v.toFixed(2)).join(", ")} g`;
    clearTimeout(tiltTimer);
    const send = () => { lastTilt = performance.now(); control("/api/tilt", { g }); };
    if (final || performance.now() - lastTilt >= TILT_INTERVAL) send();
    else tiltTimer = setTimeout(send, TILT_INTERVAL);
  });
  window.corvale = { panel, state, bus, tilt };  // for tests and the curious
  let lastRows = 0;

  connect({
    frame(f) {
      state.frame = f;
      panel.show(decodeBits(f.panel));
      showGolden(panel);
      showStatus(f);
      if (!f.past) {  // the chart keeps the live run's last seconds while the past is shown
        chart.add(f.t, f.accel);
        chart.draw();
      }
      const now = performance.now();
      if (!f.running || f.past || now - lastRows >= ROWS_INTERVAL) {
        if (bus.show(f.rows, f.hz, false)) pick(bus, false);
        lastRows = now;
      }
    },
    console(c) {
      const out = $("console-out");
      out.textContent = (out.textContent + c.text).slice(-20000);
      out.scrollTop = out.scrollHeight;
    },
    "console-reset"(c) { $("console-out").textContent = c.text || ""; },
    note(n) { log(n.text); },
    lost() { $("role").textContent = "disconnected"; },
  });
  wirePanel(panel, bus);
  wireControls(tilt);
}

start();
