// The page: the live board, its controls and views, wired to corvale-sim's event stream.
import { connect, post, config, pageId } from "./api.js";
import { Panel, decodeBits } from "./panel.js";

const $ = (id) => document.getElementById(id);
const state = { frame: null, driving: false };

function log(text) {
  const line = document.createElement("div");
  line.textContent = text;
  $("log").prepend(line);
  while ($("log").childElementCount > 5) $("log").lastElementChild.remove();
}

async function control(path, body) {
  try {
    await post(path, body);
  } catch (e) {
    log(e.message);
  }
}

function showStatus(f) {
  $("time").textContent = `${f.t.toFixed(3)} s`;
  $("frames").textContent = String(f.frames);
  $("clock").textContent = `${(f.hz / 1e6).toFixed(f.hz % 1e6 ? 3 : 0)} MHz`;
  $("speed").textContent = f.running ? `${f.speed.toFixed(2)}x` : "paused";
  $("pace").value = f.pace;
  $("ld2").classList.toggle("on", f.led);
  $("ld2").setAttribute("aria-label", f.led ? "LD2 lit" : "LD2 off");
  $("b1").classList.toggle("pressed", f.button);
  $("panel-text").textContent = f.text.join(" · ");
  $("run").disabled = f.running;
  $("pause").disabled = !f.running;
  state.driving = f.driver === pageId();
  $("role").textContent = state.driving
    ? `driving${f.pages > 1 ? ` · ${f.pages - 1} watching` : ""}`
    : "watching";
  $("role").classList.toggle("driving", state.driving);
  $("take-control").hidden = state.driving;
  document.body.classList.toggle("watching", !state.driving);
  $("console-in").disabled = !state.driving || !f.listening;
  $("console-state").textContent = f.listening ? "USART2 · listening" : "USART2";
}

async function start() {
  const style = await config();
  const panel = new Panel($("panel"), style);
  window.corvale = { panel, state };  // for tests and the curious: the last frame and pixels

  connect({
    frame(f) {
      state.frame = f;
      panel.show(decodeBits(f.panel));
      showStatus(f);
    },
    console(c) {
      const out = $("console-out");
      out.textContent = (out.textContent + c.text).slice(-20000);
      out.scrollTop = out.scrollHeight;
    },
    "console-reset"() { $("console-out").textContent = ""; },
    note(n) { log(n.text); },
    lost() { $("role").textContent = "disconnected"; },
  });

  $("run").onclick = () => control("/api/control", { action: "run" });
  $("pause").onclick = () => control("/api/control", { action: "pause" });
  $("step").onclick = () => control("/api/control", { action: "step" });
  $("reset").onclick = () => control("/api/control", { action: "reset" });
  $("pace").onchange = (e) => control("/api/control", { pace: e.target.value });
  $("take-control").onclick = () => control("/api/take-control");
}

start();
