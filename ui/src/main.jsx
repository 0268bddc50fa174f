// The page's entry point: draws the explorer's view into the document.
import { render } from "preact";
import { ExplorerView } from "./components/ExplorerView.jsx";
import "./style.css";

render(<ExplorerView />, document.getElementById("root"));
