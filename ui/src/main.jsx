import { render } from "preact";
import { ExplorerView } from "./components/ExplorerView.jsx";
import "./style.css";

render(<ExplorerView />, document.getElementById("root"));
